#pragma once
// The login screen's models for the scenes, over a session whose web logins never end unless the
// scene asks for a failure. QML reads it as the singleton LoginScenes.
#include "Vantrel/UI/Login/LoginViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class LoginScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    LoginScenes();

    // A screen as it first shows: the first greeting over the first pairing.
    Q_INVOKABLE Vantrel::LoginViewModel *firstShown();
    // A screen whose login page is open in the browser: where to continue, and Cancel.
    Q_INVOKABLE Vantrel::LoginViewModel *inBrowser();
    // A screen whose login page no browser could show: its address, and Cancel.
    Q_INVOKABLE Vantrel::LoginViewModel *withoutBrowser();
    // The screen's next greeting, as its greeting clock would bring it.
    Q_INVOKABLE void nextGreeting(Vantrel::LoginViewModel *model) { model->tick(); }
    // A screen one tick on (the pairing at that index) whose login the service refused.
    Q_INVOKABLE Vantrel::LoginViewModel *refused(int pairing);
    // Moves the greetings' clock on by that much, as the time since the screen showed.
    Q_INVOKABLE void advance(int milliseconds);

private:
    // The greetings type on it; a scene moves it to the moment it shows.
    std::shared_ptr<Platform::ManualClock> clock_ = std::make_shared<Platform::ManualClock>();
    Vantrel::LoginViewModel *make(std::shared_ptr<Auth::Auth> auth, int pairing, const QUrl &pageToOpen = {});
};
