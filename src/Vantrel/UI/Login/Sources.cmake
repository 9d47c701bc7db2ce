# The login and launch screens: append to vantrel_sources (C++) and vantrel_qml (QML).
list(APPEND vantrel_sources UI/Login/LoginViewModel.cpp UI/Login/LoginViewModel.h UI/Login/LoginErrorMessages.cpp
                            UI/Login/LoginErrorMessages.h)
list(APPEND vantrel_qml UI/Login/LoginView.qml UI/Login/LoginButtonPanel.qml UI/Login/LoginButton.qml)
