# The blocking screens (outage, sunset, unsupported country): append to vantrel_sources (C++) and vantrel_qml (QML).
