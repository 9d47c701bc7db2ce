# Select text and share a reply as an image: append to vantrel_sources (C++) and vantrel_qml (QML).
list(APPEND vantrel_sources UI/Share/SharedMessages.cpp UI/Share/SharedMessages.h UI/Share/ShareFooter.cpp
                            UI/Share/ShareFooter.h UI/Share/ShareImageFiles.cpp UI/Share/ShareImageFiles.h
                            UI/Share/PreviewLayoutEngine.cpp UI/Share/PreviewLayoutEngine.h
                            UI/Share/ShareSheetController.cpp UI/Share/ShareSheetController.h
                            UI/Share/ShareTargets.cpp UI/Share/ShareTargets.h
                            UI/Share/SharedPicture.cpp UI/Share/SharedPicture.h
                            UI/Share/ImageShare.cpp UI/Share/ImageShare.h
                            UI/Share/ShareMessageViewModel.cpp UI/Share/ShareMessageViewModel.h
                            UI/Share/ConversationPreview.cpp UI/Share/ConversationPreview.h
                            UI/Share/ItemGrab.cpp UI/Share/ItemGrab.h
                            UI/Share/SelectableText.cpp UI/Share/SelectableText.h
                            UI/Share/SelectTextSheetModel.cpp UI/Share/SelectTextSheetModel.h)
list(APPEND vantrel_qml UI/Share/SheetBar.qml UI/Share/SelectTextSheet.qml UI/Share/ShareCardContent.qml
                        UI/Share/ShareScreen.qml UI/Share/ShareDialog.qml)
