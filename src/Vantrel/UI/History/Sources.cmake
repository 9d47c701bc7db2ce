# The history of conversations.
list(APPEND vantrel_sources UI/History/HistoryViewModel.cpp UI/History/HistoryViewModel.h)
list(APPEND vantrel_qml UI/History/HistoryPage.qml)
