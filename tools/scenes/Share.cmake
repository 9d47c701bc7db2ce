# Select text and share: the share screen, its dialog, the exported picture and the select-text sheet.
target_sources(vantrel-scenes PRIVATE ShareScenes.cpp ShareScenes.h)
target_link_libraries(vantrel-scenes PRIVATE TVKMarkdownViews TVKMarkdownViewsplugin)
list(APPEND scene_qml Scenes/SharePreviewScreen.qml Scenes/ShareOptions.qml Scenes/SharedImage.qml
                      Scenes/SelectTextOfReply.qml)
