# The message list: a reply arriving, an error row, a long conversation scrolled up, a wide window.
include(${PROJECT_SOURCE_DIR}/tests/Support/TestFakes.cmake)
target_sources(vantrel-scenes PRIVATE MessageListScenes.cpp MessageListScenes.h)
target_link_libraries(vantrel-scenes PRIVATE TestFakes TVKMarkdownViews TVKMarkdownViewsplugin)
list(APPEND scene_qml Scenes/MessageListStreaming.qml Scenes/MessageListError.qml
                      Scenes/MessageListScrolledUp.qml Scenes/MessageListWide.qml)
