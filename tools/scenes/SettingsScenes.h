#pragma once
// The settings sheet's view models for the scenes: the app's own services on the local emulator,
// signed in as a member or, when the scene asks, as a staff user (the emulator's profile on the
// built-in staff mail domain), preferences in a temporary folder. QML reads it as the singleton
// SettingsScenes, made anew for each scene, and so each has its own services.
#include "Vantrel/UI/Root/UnopenedLink.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace TestSupport {
class EmulatorMainScreen;
}

class SettingsScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    SettingsScenes();
    ~SettingsScenes() override;

    // The sheet's model, signed in as staff or not; the address arrives once the sign-in has ended.
    Q_INVOKABLE Vantrel::SettingsViewModel *settingsModel(bool staff);
    // Whether the sign-in has ended and the user is known.
    Q_INVOKABLE bool signedIn() const;
    // The address of a page no browser opened, as the window shows it.
    Q_INVOKABLE Vantrel::UnopenedLink *unopenedLink(const QUrl &address);

private:
    std::unique_ptr<TestSupport::EmulatorMainScreen> world_;
};
