#pragma once
// A haptic engine for tests: it records every call in order and reports a gate the test opens and
// closes. It records what it is asked to play whatever the gate says, so a test sees whether the
// code under test asked the gate first.
#include "Platform/Haptics/HapticEngineType.h"

#include <QStringList>

namespace TestSupport {

class RecordingHapticEngine final : public Platform::Haptics::HapticEngineType {
public:
    bool gateOpen = true;
    // "prepare soft", "prepare medium", "prepare notification", "prepare rigid"; "soft", "medium",
    // "rigid", "success", "warning", "error", "transient 0.50", and a typing transient as its
    // intensity alone ("0.50").
    QStringList calls;

    // The calls that play, without the prepares.
    QStringList played() const {
        QStringList result;
        for (const QString &call : calls)
            if (!call.startsWith(QLatin1String("prepare ")))
                result << call;
        return result;
    }

    bool deviceSupportsHaptics() override { return true; }
    bool canPlayHaptics() override { return gateOpen; }
    void prepareSoftImpact() override { calls << QStringLiteral("prepare soft"); }
    void prepareMediumImpact() override { calls << QStringLiteral("prepare medium"); }
    void prepareNotification() override { calls << QStringLiteral("prepare notification"); }
    void prepareRigidImpact() override { calls << QStringLiteral("prepare rigid"); }
    void softImpactOccurred() override { calls << QStringLiteral("soft"); }
    void mediumImpactOccurred() override { calls << QStringLiteral("medium"); }
    void rigidImpactOccurred() override { calls << QStringLiteral("rigid"); }
    void notificationOccurred(Platform::Haptics::NotificationType type) override {
        switch (type) {
        case Platform::Haptics::NotificationType::success:
            calls << QStringLiteral("success");
            return;
        case Platform::Haptics::NotificationType::warning:
            calls << QStringLiteral("warning");
            return;
        case Platform::Haptics::NotificationType::error:
            calls << QStringLiteral("error");
            return;
        }
    }
    void playTransient(float intensity) override {
        calls << QStringLiteral("transient %1").arg(double(intensity), 0, 'f', 2);
    }
    void playTypingTransient(float intensity) override { calls << QString::number(intensity, 'f', 2); }
};

} // namespace TestSupport
