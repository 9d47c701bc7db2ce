# The banners and their card: append to vantrel_sources (C++) and vantrel_qml (QML).
