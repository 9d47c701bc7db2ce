# The composer, its voice button, the new-chat slide and the suggestions: append to vantrel_sources (C++)
# and vantrel_qml (QML).
list(APPEND vantrel_sources UI/MessageInput/ComposerRules.cpp UI/MessageInput/ComposerRules.h
                            UI/MessageInput/ComposerLogic.cpp UI/MessageInput/ComposerLogic.h
                            UI/MessageInput/VoiceButton.cpp UI/MessageInput/VoiceButton.h
                            UI/MessageInput/NewChatSlide.cpp UI/MessageInput/NewChatSlide.h
                            UI/MessageInput/NewChatSlideModel.cpp UI/MessageInput/NewChatSlideModel.h
                            UI/MessageInput/SuggestionStrip.cpp UI/MessageInput/SuggestionStrip.h
                            UI/MessageInput/SuggestionStripModel.cpp UI/MessageInput/SuggestionStripModel.h)
list(APPEND vantrel_qml UI/MessageInput/Composer.qml UI/MessageInput/FullScreenComposer.qml
                        UI/MessageInput/SingleThreadComposer.qml UI/MessageInput/SuggestionStrip.qml)
