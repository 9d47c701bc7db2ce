# One message on screen: the row, its display content and citations, the warning and the error row, the menu.
list(APPEND vantrel_sources UI/MessageRows/MessageDisplayContent.cpp UI/MessageRows/MessageDisplayContent.h
                            UI/MessageRows/MessageHeaderLook.cpp UI/MessageRows/MessageHeaderLook.h
                            UI/MessageRows/MessageHeaderModel.cpp UI/MessageRows/MessageHeaderModel.h
                            UI/MessageRows/CitationLinks.cpp UI/MessageRows/CitationLinks.h
                            UI/MessageRows/CitationImageProvider.cpp UI/MessageRows/CitationImageProvider.h
                            UI/MessageRows/MessageMarkdownStyle.cpp UI/MessageRows/MessageMarkdownStyle.h
                            UI/MessageRows/RemoteIconView.cpp UI/MessageRows/RemoteIconView.h
                            UI/MessageRows/TextDrag.cpp UI/MessageRows/TextDrag.h
                            UI/MessageRows/MessageRowContent.cpp UI/MessageRows/MessageRowContent.h
                            UI/MessageRows/RowLayout.cpp UI/MessageRows/RowLayout.h)
list(APPEND vantrel_qml UI/MessageRows/MessageRow.qml UI/MessageRows/MessageHeader.qml
                        UI/MessageRows/ContentWarning.qml UI/MessageRows/ErrorRow.qml UI/MessageRows/MessageMenu.qml)
