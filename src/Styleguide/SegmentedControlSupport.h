#pragma once
// What the segmented control takes from the app: the haptic engine that plays a change of
// selection, and whether the compact metrics apply (the experimental interface preference, followed
// as it changes). Made by the view model that places the control. Main thread.
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Reactive/Subscription.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Settings {
class SettingsManager;
}

namespace Styleguide {

class SegmentedControlSupport final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view model that places the control")
    Q_PROPERTY(bool compact READ compact NOTIFY compactChanged)

public:
    SegmentedControlSupport(std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine,
                            std::shared_ptr<Settings::SettingsManager> settings, QObject *parent = nullptr);

    bool compact() const { return compact_; }

    // A medium impact, and the next one made ready.
    Q_INVOKABLE void playSelection();

signals:
    void compactChanged();

private:
    std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine_;
    std::shared_ptr<Settings::SettingsManager> settings_;
    bool compact_ = false;
    Platform::Subscription settingsChanges_;
};

} // namespace Styleguide
