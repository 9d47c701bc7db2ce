# Helpers every module, test and benchmark uses, so flags and test properties stay in one place.

# What every test, fuzz replay, benchmark run and the scene tool runs with: the offscreen platform and
# the sanitizers' options. Leaks are checked (quiet for what tests/lsan.supp names); an undefined
# behaviour stops the program with its stack. ASan keeps freed memory out of reuse for 64 MB (its
# default is 256 MB): a use after free is still caught unless 64 MB were freed in between, and the
# tests take 9 to 20 % less CPU, most in the UI tests, which free the most.
set(VANTREL_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:quarantine_size_mb=64"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# vantrel_unity_build(<target> ...): compiles the target's sources in batches, one compiler run per
# batch, when VANTREL_UNITY_BUILD is on. Each run spends most of its time on the standard-library, Qt
# and QCoro headers and their templates; a batch parses and instantiates them once. Names private to a
# source (anonymous namespaces, statics) must therefore be unique within the target. GCC takes every
# source of a batch for a header, and would warn of each coroutine frame that holds a type of an
# anonymous namespace as if that type were declared in a header.
function(vantrel_unity_build)
  if(NOT VANTREL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTREL_UNITY_BATCH_SIZE})
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    vantrel_moc_in_unity_batch(${target})
  endforeach()
endfunction()

# vantrel_moc_in_unity_batch(<target>): compiles the moc output of the target's headers in its unity
# batch. AUTOMOC gathers that output in <target>_autogen/mocs_compilation.cpp, which it otherwise
# compiles as a translation unit of its own: a second compiler run per target that parses the Qt
# headers again, for a few small functions each. Listed as a source before AUTOMOC adds it, the file
# joins the batch like any other source (a Ninja Multi-Config build would name it per configuration).
function(vantrel_moc_in_unity_batch target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
  if(NOT autogen_dir)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(autogen_dir ${binary_dir}/${target}_autogen)
  endif()
  set(mocs ${autogen_dir}/mocs_compilation.cpp)
  set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${mocs})
endfunction()

# vantrel_module(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per module; headers are included as "<Module>/<Header>.h" from src/.
# A module of headers only becomes an interface library.
function(vantrel_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|qml)$")
  if(NOT compiled)
    add_library(${name} INTERFACE ${ARG_SOURCES})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  vantrel_unity_build(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vantrel_test(<name> LABEL unit|integration|ui|keyring SOURCES ... [LIBS ...] [TIMEOUT s] [OWN_PROGRAM]
#              [OWN_X_DISPLAY])
# One QtTest class registered with CTest as <name>, with a time-out so a hang fails. The
# class (named after its first source) joins the test program of that source's module, <Module>Tests,
# which is compiled in batches and linked once; CTest starts it with `--test-class <Class>`, so every
# class still runs in a process of its own, with its own label, time-out and leak check. OWN_PROGRAM
# builds a program of its own (a QuickTest runner, which brings its own main). OWN_X_DISPLAY runs it on
# the xcb platform against an X server of its own (tests/Support/on-own-x-display), for what the
# offscreen platform lacks.
function(vantrel_test name)
  cmake_parse_arguments(ARG "OWN_PROGRAM;OWN_X_DISPLAY" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "vantrel_test(${name}) needs a LABEL")
  endif()
  # A time-out only ends a hang: at least five times the slowest class's run on a quiet machine (the
  # rendered message list takes about 18 s), so a loaded machine or two cores never fail a test.
  set(timeout 300)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  set(launcher)
  if(ARG_OWN_X_DISPLAY)
    set(launcher ${PROJECT_SOURCE_DIR}/tests/Support/on-own-x-display)
  endif()
  if(ARG_OWN_PROGRAM)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE TestSupport ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}>)
  else()
    list(GET ARG_SOURCES 0 first_source)
    get_filename_component(class ${first_source} NAME_WE)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR}/${first_source} DIRECTORY)
    vantrel_test_program(program ${folder})
    target_sources(${program} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${program}> --test-class ${class})
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS ${ARG_LABEL}
    TIMEOUT ${timeout}
    ENVIRONMENT "${VANTREL_TEST_ENVIRONMENT}")
endfunction()

# vantrel_test_program(<out-var> <folder>): the test program of a folder of test sources, one per
# module (tests/Vantrel/Main gives VantrelTests; a folder outside tests/ names its own in
# VANTREL_TEST_PROGRAM), made on first use with the shared main. A module's folder may set
# VANTREL_TEST_UNITY_BATCH_SIZE, the most sources per batch, for a program too large for one compiler
# run; the batches follow the order in which the classes are listed.
function(vantrel_test_program out source_folder)
  if(VANTREL_TEST_PROGRAM)
    set(program ${VANTREL_TEST_PROGRAM})
  else()
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${source_folder})
    string(REGEX REPLACE "/.*" "" module "${folder}")
    set(program "${module}Tests")
  endif()
  if(NOT TARGET ${program})
    add_executable(${program})
    target_link_libraries(${program} PRIVATE TestSupport TestProgramMain)
    vantrel_unity_build(${program})
    if(VANTREL_TEST_UNITY_BATCH_SIZE AND (VANTREL_UNITY_BATCH_SIZE EQUAL 0 OR VANTREL_UNITY_BATCH_SIZE GREATER
                                          VANTREL_TEST_UNITY_BATCH_SIZE))
      set_target_properties(${program} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VANTREL_TEST_UNITY_BATCH_SIZE})
    endif()
  endif()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

# vantrel_bench(<group> [HEAP] SOURCES ... [LIBS ...] [SMOKE_ARGS ...]): a group of Google Benchmark
# benchmarks (see bench/BenchMain.h) in the program vantrel_benchmarks, or with HEAP (groups that count
# heap bytes) in vantrel_heap_benchmarks; `<program> --group <group>` runs it. CTest runs it once at
# small sizes (the entry <group>_bench, label bench, SMOKE_ARGS picking the cases) so it keeps
# compiling and working, figures come from a Release build.
function(vantrel_bench group)
  cmake_parse_arguments(ARG "HEAP" "" "SOURCES;LIBS;SMOKE_ARGS" ${ARGN})
  set(program vantrel_benchmarks)
  if(ARG_HEAP)
    set(program vantrel_heap_benchmarks)
  endif()
  target_sources(${program} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LIBS})
  add_test(NAME ${group}_bench COMMAND ${program} --group ${group} --benchmark_min_time=0.01 ${ARG_SMOKE_ARGS})
  set_tests_properties(${group}_bench PROPERTIES LABELS bench TIMEOUT 600 ENVIRONMENT "${VANTREL_TEST_ENVIRONMENT}")
endfunction()

# vantrel_moc_without_library_includes(): every target of the project runs moc through
# cmake/moc.sh.in, which hides the include directories of the C++ and C libraries and of QCoro from
# it (see there why).
function(vantrel_moc_without_library_includes)
  get_target_property(VANTREL_MOC Qt6::moc IMPORTED_LOCATION)
  set(hidden ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  foreach(library QCoro6::Core QCoro6::Network QCoro6::Coro)
    get_target_property(directories ${library} INTERFACE_INCLUDE_DIRECTORIES)
    list(APPEND hidden ${directories})
  endforeach()
  list(REMOVE_DUPLICATES hidden)
  list(TRANSFORM hidden PREPEND "-I")
  list(JOIN hidden " | " VANTREL_MOC_HIDDEN)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${PROJECT_BINARY_DIR}/moc.sh @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc.sh)
      endif()
    endforeach()
  endwhile()
endfunction()
