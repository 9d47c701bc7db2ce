#pragma once
// The settings sheet's model, made by the main screen's view model as one of
// its sheets. It holds nothing yet: the sheet shows its title and the sign-out,
// which the page host carries out. Main thread.
#include "Platform/Container/Container.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

// The settings' name among the main screen's sheets.
inline constexpr QLatin1String settingsSheet("settings");

class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main screen's view model")

public:
    struct Dependencies {
        static Dependencies resolve(Platform::Container &container);
    };

    explicit SettingsViewModel(Dependencies dependencies, QObject *parent = nullptr);

private:
    Dependencies dependencies_;
};

} // namespace Vantrel
