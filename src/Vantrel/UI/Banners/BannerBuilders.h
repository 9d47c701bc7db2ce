#pragma once
// Each source's state turned into its banner, or into none. Every banner gets a new id. Main thread
// (the recording banner's level stream runs on the given clock).
#include "API/StatusBodies.h"
#include "Platform/Async/Clock.h"
#include "Tarvik/FeedbackStateObserver.h"
#include "Vantrel/Observers/NetworkStateObserver.h"
#include "Vantrel/Observers/PowerStateObserver.h"
#include "Vantrel/UI/Banners/Banner.h"
#include "Velisk/Velisk.h"

#include <memory>

namespace Vantrel::Banners {

std::optional<BannerStyle> outageBanner(const API::ServerStatusResponse &status);
std::optional<BannerStyle> sunsetBanner(const API::SunsetResponse &sunset);
std::optional<BannerStyle> networkBanner(NetworkState state);
BannerStyle thanksBanner(const Tarvik::Thanks &thanks);
BannerStyle powerBanner(PowerState state);

// The live recording banner over the recorder's time (seconds) and level (average power in dB):
// the time as text when it changed; the level at most once per 0.1 s (the latest of each interval),
// only below -5 dB, mapped from -50...-20 dB to 0...1 and clamped.
AudioRecordingBanner recordingBanner(Platform::Publisher<double> time, Platform::Publisher<float> level,
                                     std::shared_ptr<Platform::Clock> clock);

// The voice engine's state: the live recording, "Converting...", the result (3 s) and the errors the
// user can act on (5 s; 10 s for the microphone, which has no link: the app has no page of its own in
// the system's settings); none while preparing, after a cancel or a failed upload (the panel's alert
// offers the retry). The caller drops idle.
std::optional<BannerStyle> veliskBanner(const Velisk::VeliskState &state,
                                        std::shared_ptr<Platform::Clock> clock);

// One level in dB as a sample; none for -5 dB and above.
std::optional<float> levelSample(float decibels);

} // namespace Vantrel::Banners
