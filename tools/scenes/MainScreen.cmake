# The main screen: a new chat, a chat mid-stream, the menu open, rename, the delete confirmation, the disclosures, the
# history as a popover in a wide window and as a drawer in a compact one.
target_sources(vantrel-scenes PRIVATE MainScenes.cpp MainScenes.h)
target_link_libraries(vantrel-scenes PRIVATE VantrelEmulator)
list(APPEND scene_qml Scenes/MainNewChat.qml Scenes/MainStreaming.qml Scenes/MainMenuOpen.qml Scenes/MainRename.qml
                      Scenes/MainDeleteConfirmation.qml Scenes/MainDisclosures.qml Scenes/MainWideHistory.qml
                      Scenes/MainHistoryDrawer.qml)
