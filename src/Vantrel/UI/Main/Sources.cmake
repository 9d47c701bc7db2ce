# The logged-in app: conversation context, page host, main screen, conversation area, disclosures.
list(APPEND vantrel_sources UI/Main/ConversationContext.cpp UI/Main/ConversationContext.h
                            UI/Main/ConversationViewModel.cpp UI/Main/ConversationViewModel.h
                            UI/Main/ConversationRootViewModel.cpp UI/Main/ConversationRootViewModel.h
                            UI/Main/PageHostViewModel.cpp UI/Main/PageHostViewModel.h
                            UI/Main/LoggedInScreens.cpp UI/Main/LoggedInScreens.h)
list(APPEND vantrel_qml UI/Main/PageHostView.qml UI/Main/ConversationRootView.qml UI/Main/PresentationLayer.qml
                        UI/Main/TopBar.qml UI/Main/CapsuleButton.qml UI/Main/MainMenu.qml UI/Main/MainMenuItem.qml
                        UI/Main/AlertDialog.qml UI/Main/SheetHeader.qml
                        UI/Main/SettingsPlaceholder.qml UI/Main/DisclosuresView.qml UI/Main/ConversationArea.qml
                        UI/Main/PagingView.qml)
