# The composer: its looks, the voice button's states, the suggestions, the slide and the full-screen
# editor.
target_sources(vantrel-scenes PRIVATE ComposerScenes.cpp ComposerScenes.h)
list(APPEND scene_qml Scenes/ComposerEmpty.qml Scenes/ComposerFocused.qml Scenes/ComposerMultiline.qml
                      Scenes/ComposerHistoryOff.qml Scenes/ComposerRightToLeft.qml Scenes/ComposerVoice.qml
                      Scenes/ComposerSuggestions.qml Scenes/ComposerSlide.qml Scenes/ComposerFullScreen.qml)
