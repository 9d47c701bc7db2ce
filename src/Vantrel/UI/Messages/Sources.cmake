# The messages of one conversation: the view model, the list items and model, the message actions.
list(APPEND vantrel_sources UI/Messages/MessageActions.cpp UI/Messages/MessageActions.h
                            UI/Messages/MessageListModel.cpp UI/Messages/MessageListModel.h
                            UI/Messages/MessagesConversation.cpp UI/Messages/MessagesConversation.h
                            UI/Messages/MessagesViewModel.cpp UI/Messages/MessagesViewModel.h)
