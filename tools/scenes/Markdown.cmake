# The Markdown views.
target_sources(vantrel-scenes PRIVATE MarkdownScenes.cpp MarkdownScenes.h)
target_link_libraries(vantrel-scenes PRIVATE TVKMarkdownViews TVKMarkdownViewsplugin VantrelEmulator)
list(APPEND scene_qml Scenes/MarkdownReply.qml Scenes/MarkdownTableCapped.qml Scenes/MarkdownImages.qml)
