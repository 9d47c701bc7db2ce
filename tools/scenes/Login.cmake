# The launch and login screens.
target_sources(vantrel-scenes PRIVATE LoginScenes.cpp LoginScenes.h)
list(APPEND scene_qml Scenes/Launch.qml Scenes/Login.qml Scenes/LoginInBrowser.qml Scenes/LoginAlert.qml)
