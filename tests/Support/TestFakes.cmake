# Header-only fakes of what the backend client stands on (request maker, token source), shared by the
# tests and the benchmarks. A file of its own because Release builds for figures leave the tests out.
# The recording haptic engine (RecordingHapticEngine.h) sits beside them; it needs only the haptics
# interface, which every test that plays haptics links already.
include_guard(GLOBAL)
add_library(TestFakes INTERFACE)
target_include_directories(TestFakes INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(TestFakes INTERFACE API)
