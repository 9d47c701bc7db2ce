#pragma once
// The staff debug screens' view models for the scenes: the app's own services on the local emulator,
// signed in as a staff user (the emulator's profile on the built-in staff mail domain), preferences in a
// temporary folder. QML reads it as the singleton DebugScenes, made anew for each scene, and so each
// has its own services.
#include "Vantrel/UI/Debug/DebugViewModel.h"
#include "Vantrel/UI/Debug/FeatureFlagViewModel.h"
#include "Vantrel/UI/Debug/IconPickerViewModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace TestSupport {
class EmulatorMainScreen;
}

class DebugScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    DebugScenes();
    ~DebugScenes() override;

    // The debug screen's model; the user's ids arrive once the sign-in has ended.
    Q_INVOKABLE Vantrel::DebugViewModel *debugModel();
    // The flag screen's model with an override of each kind stored and a remote switch turned on.
    Q_INVOKABLE Vantrel::FeatureFlagViewModel *featureFlagModel();
    // The icon picker's model, "The Circle™" in use.
    Q_INVOKABLE Vantrel::IconPickerViewModel *iconPickerModel();
    // Whether the sign-in has ended and the user is known.
    Q_INVOKABLE bool signedIn() const;

private:
    std::unique_ptr<TestSupport::EmulatorMainScreen> world_;
    Vantrel::DebugViewModel *debug_ = nullptr;
};
