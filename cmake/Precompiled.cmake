# Precompiled headers. Most of a compiler run on this code base goes into parsing the standard library,
# Qt and QCoro headers (a test source preprocesses to about 200,000 lines, a fifth of them its own);
# two precompiled headers parse them once per build: CORE for the libraries, the emulator and the
# benchmarks (std, Qt Core, QCoro), QUICK for the test programs, the user-interface libraries and the
# scene tool (the same with Qt Network, Gui, Qml and Quick).
# Each is made by a target of its own and reused by every consumer through REUSE_FROM, which is sound
# only while the consumers' flags match the maker's: GCC skips a mismatched header silently and
# parses everything again, so -Winvalid-pch is an error. GCC also refuses a header made with a macro
# that the consumer does not define, and Qt's targets define one per module (QT_NETWORK_LIB, ...):
# each maker defines only what all its consumers define (QT_CORE_LIB; QT_GUI_LIB for QUICK, which
# every test program links through the test support) and takes the other modules' include folders
# without their definitions. QtTest stays out: its headers test those definitions and the test
# program's own build folder.
option(VANTREL_PRECOMPILED_HEADERS "Parse the standard library, Qt and QCoro headers once per build" ON)

set(vantrel_core_pch_headers
  <algorithm> <array> <atomic> <chrono> <coroutine> <deque> <exception> <functional> <map> <memory>
  <mutex> <optional> <stop_token> <string> <utility> <variant> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList>
  <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl> <qcoro/qcorotask.h>)
set(vantrel_quick_pch_headers ${vantrel_core_pch_headers}
  <QNetworkAccessManager> <QNetworkReply> <QColor> <QGuiApplication> <QImage> <QQmlComponent>
  <QQmlEngine> <QQuickItem> <QQuickWindow>)

if(VANTREL_PRECOMPILED_HEADERS)
  add_compile_options(-Winvalid-pch -Werror=invalid-pch)
  # A target makes a precompiled header only for a language it compiles: one empty C++ source each.
  set(anchor ${CMAKE_BINARY_DIR}/PrecompiledAnchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "")
  add_library(VantrelCorePch OBJECT ${anchor})
  target_link_libraries(VantrelCorePch PRIVATE Qt6::Core QCoro6::Core)
  target_precompile_headers(VantrelCorePch PRIVATE ${vantrel_core_pch_headers})
  add_library(VantrelQuickPch OBJECT ${anchor})
  target_link_libraries(VantrelQuickPch PRIVATE Qt6::Core Qt6::Gui QCoro6::Core)
  foreach(module Network Qml Quick)
    target_include_directories(VantrelQuickPch SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(VantrelQuickPch PRIVATE ${vantrel_quick_pch_headers})
endif()

# vantrel_precompiled_headers(<CORE|QUICK> <target>...): the targets use that precompiled header.
function(vantrel_precompiled_headers kind)
  if(NOT VANTREL_PRECOMPILED_HEADERS)
    return()
  endif()
  if(kind STREQUAL "CORE")
    set(maker VantrelCorePch)
  else()
    set(maker VantrelQuickPch)
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${maker})
  endforeach()
endfunction()
