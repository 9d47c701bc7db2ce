# The Markdown views.
target_sources(vantrel-scenes PRIVATE MarkdownScenes.cpp)
target_link_libraries(vantrel-scenes PRIVATE TVKMarkdownViews TVKMarkdownViewsplugin)
list(APPEND scene_qml Scenes/MarkdownReply.qml Scenes/MarkdownTableCapped.qml)
