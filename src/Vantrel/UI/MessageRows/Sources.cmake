# One message on screen: the row, its display content and citations, the warning and the error row, the menu.
list(APPEND vantrel_sources UI/MessageRows/MessageDisplayContent.cpp UI/MessageRows/MessageDisplayContent.h
                            UI/MessageRows/MessageHeaderLook.cpp UI/MessageRows/MessageHeaderLook.h
                            UI/MessageRows/CitationLinks.cpp UI/MessageRows/CitationLinks.h
                            UI/MessageRows/CitationImageProvider.cpp UI/MessageRows/CitationImageProvider.h)
