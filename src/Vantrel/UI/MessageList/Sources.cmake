# The conversation's list: scroll lock, controller, rows and actions, the composer host, the messages view.
list(APPEND vantrel_sources UI/MessageList/ScrollLockMachine.cpp UI/MessageList/ScrollLockMachine.h
                            UI/MessageList/ListScroller.h UI/MessageList/ListViewAdaptor.cpp
                            UI/MessageList/ListViewAdaptor.h
                            UI/MessageList/MessageListScroller.cpp
                            UI/MessageList/MessageListScroller.h UI/MessageList/CursorEvents.h
                            UI/MessageList/MessageListController.cpp UI/MessageList/MessageListController.h
                            UI/MessageList/VoicePanel.h UI/MessageList/ComposerHost.cpp
                            UI/MessageList/ComposerHost.h UI/MessageList/ConversationMessages.cpp
                            UI/MessageList/ConversationMessages.h)
list(APPEND vantrel_qml UI/MessageList/MessagesView.qml UI/MessageList/MessageListAdaptor.qml)
list(APPEND vantrel_sources UI/MessageList/MessageActions.cpp UI/MessageList/MessageActions.h
                            UI/MessageList/MessageListModel.cpp UI/MessageList/MessageListModel.h
                            UI/MessageList/MessagesConversation.cpp UI/MessageList/MessagesConversation.h
                            UI/MessageList/MessagesViewModel.cpp UI/MessageList/MessagesViewModel.h)
