# The login and launch screens: append to vantrel_sources (C++) and vantrel_qml (QML).
