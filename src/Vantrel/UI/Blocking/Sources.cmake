# The blocking screens (outage, sunset, unsupported country): append to vantrel_sources (C++) and vantrel_qml (QML).
list(APPEND vantrel_sources UI/Blocking/ServiceLinks.cpp UI/Blocking/ServiceLinks.h UI/Blocking/BlockingScreens.cpp
                            UI/Blocking/BlockingScreens.h)
list(APPEND vantrel_qml UI/Blocking/BlockingScreen.qml UI/Blocking/FailwhaleView.qml
                        UI/Blocking/SunsetView.qml UI/Blocking/UnsupportedCountryView.qml)
