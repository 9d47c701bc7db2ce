/*
 * Builds everything once, in the constructor, as children of this object, so the getters hand out
 * the same pointers each time. Both segmented controls share one haptic engine, but each has its
 * own preferences suite in the common temporary folder.
 */
#include "SceneFixtures.h"

#include "Platform/Async/Clock.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Settings/UserDefaultsSettings.h"
#include "TVKMarkdown/Views/LinkPolicy.h"

SceneFixtures::SceneFixtures() {
    const auto haptics = std::make_shared<Platform::Haptics::SilentHapticEngine>();
    regular_ =
        new Styleguide::SegmentedControlSupport(haptics, settings(QStringLiteral("regular"), false), this);
    compact_ =
        new Styleguide::SegmentedControlSupport(haptics, settings(QStringLiteral("compact"), true), this);
    blockingScreens_ = new Vantrel::BlockingScreens([](const auto &, const auto &) {},
                                                    std::make_shared<TVKMarkdown::LinkPolicy>(), this);
}

SceneFixtures::~SceneFixtures() = default;

std::shared_ptr<Settings::UserDefaultsSettings> SceneFixtures::settings(const QString &suite,
                                                                        bool experimental) {
    Platform::SystemClock clock;
    auto settings = std::make_shared<Settings::UserDefaultsSettings>(
        std::make_shared<Platform::KeyValueStore>(suite, folder_.path()), clock);
    // This flag is what sets the two supports apart: false for regular, true for compact. It is
    // written before the support receives the settings.
    settings->setExperimentalInterfaceEnabled(experimental);
    return settings;
}
