/*
 * Mirrors one preference into a property that QML can bind to, and plays the haptic impact for a
 * change of selection.
 */
#include "Styleguide/SegmentedControlSupport.h"

#include "Settings/SettingsManager.h"

namespace Styleguide {

SegmentedControlSupport::SegmentedControlSupport(
    std::shared_ptr<Platform::Haptics::HapticEngineType> hapticEngine,
    std::shared_ptr<Settings::SettingsManager> settings, QObject *parent)
    : QObject(parent)
    , hapticEngine_(std::move(hapticEngine))
    , settings_(std::move(settings))
    , compact_(settings_->experimentalInterfaceEnabled()) {
    // The publisher's message carries no value, so the setting is read again; a message that
    // leaves it as it was emits nothing.
    settingsChanges_ = settings_->changePublisher().subscribe(this, [this](const std::monostate &) {
        const bool compact = settings_->experimentalInterfaceEnabled();
        if (compact == compact_)
            return;
        // Stored before the signal, so that a handler reading compact gets the new value.
        compact_ = compact;
        emit compactChanged();
    });
}

void SegmentedControlSupport::playSelection() {
    hapticEngine_->mediumImpactOccurred();
    hapticEngine_->prepareMediumImpact();
}

} // namespace Styleguide
