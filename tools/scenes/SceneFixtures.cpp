#include "SceneFixtures.h"

#include "Platform/Async/Clock.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Settings/UserDefaultsSettings.h"

namespace {
// The desktop has no haptics; the scenes play none.
class SilentHapticEngine final : public Platform::Haptics::HapticEngineType {
public:
    bool deviceSupportsHaptics() override { return false; }
    bool canPlayHaptics() override { return false; }
    void prepareSoftImpact() override {}
    void prepareMediumImpact() override {}
    void prepareNotification() override {}
    void softImpactOccurred() override {}
    void mediumImpactOccurred() override {}
    void notificationOccurred(Platform::Haptics::NotificationType) override {}
    void playTransient(float) override {}
    void playTypingTransient(float) override {}
};
} // namespace

SceneFixtures::SceneFixtures() {
    const auto haptics = std::make_shared<SilentHapticEngine>();
    regular_ =
        new Styleguide::SegmentedControlSupport(haptics, settings(QStringLiteral("regular"), false), this);
    compact_ =
        new Styleguide::SegmentedControlSupport(haptics, settings(QStringLiteral("compact"), true), this);
}

SceneFixtures::~SceneFixtures() = default;

std::shared_ptr<Settings::UserDefaultsSettings> SceneFixtures::settings(const QString &suite,
                                                                        bool experimental) {
    Platform::SystemClock clock;
    auto settings = std::make_shared<Settings::UserDefaultsSettings>(
        std::make_shared<Platform::KeyValueStore>(suite, folder_.path()), clock);
    settings->setExperimentalInterfaceEnabled(experimental);
    return settings;
}
