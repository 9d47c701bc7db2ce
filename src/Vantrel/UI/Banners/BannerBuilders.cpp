/*
 * Turns the state of each source into the banner to show, or into none when that state calls for
 * no message. The plain banners go through banner(), which gives the id, and callers add a
 * subtitle, delay or link where needed. veliskBanner() picks by the engine's state and hands a
 * live recording to recordingBanner(), which wraps the time and level publishers in pipelines that
 * the card subscribes to later. levelSample() is the last word on which levels are drawn, and how
 * high.
 */
#include "Vantrel/UI/Banners/BannerBuilders.h"

#include "Platform/Reactive/Throttle.h"
#include "Tarvik/Utilities.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"

#include <QUuid>

namespace Vantrel::Banners {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Leaves subtitle and autoDismissDelay absent, so the result stays until it is closed or replaced
// unless the caller sets a delay.
Banner banner(std::optional<QString> title, ClosableStyle closing, std::optional<QUrl> url = std::nullopt) {
    Banner result;
    result.id = newId();
    result.title = std::move(title);
    result.url = std::move(url);
    result.closeableStyle = closing;
    return result;
}

// Level samples reach the card at most ten times a second.
constexpr std::chrono::milliseconds levelInterval{100};
// Levels in decibels of full scale: silentLevel draws an empty bar, silentLevel + levelRange (-20) and
// louder a full one. A level from loudestLevel up is clipping or a knock on the microphone rather than
// speech, so it is not drawn and the bars keep the last level.
constexpr float loudestLevel = -5;
constexpr float silentLevel = -50;
constexpr float levelRange = 30;

} // namespace

std::optional<BannerStyle> outageBanner(const API::ServerStatusResponse &status) {
    // Only a partial outage makes a banner; every other status gives none.
    if (status.status != API::ServerStatus::partialOutage)
        return std::nullopt;
    return BannerStyle::info(banner(status.message, ClosableStyle::tapBanner, status.buttonUrl));
}

std::optional<BannerStyle> sunsetBanner(const API::SunsetResponse &sunset) {
    if (sunset.status != API::SunsetStatus::softDeprecation)
        return std::nullopt;
    return BannerStyle::info(banner(sunset.message, ClosableStyle::tapBanner, sunset.buttonUrl));
}

std::optional<BannerStyle> networkBanner(NetworkState state) {
    if (state != NetworkState::unavailable)
        return std::nullopt;
    return BannerStyle::info(banner(QStringLiteral("There is a problem with your internet connection."),
                                    ClosableStyle::tapBanner));
}

BannerStyle thanksBanner(const Tarvik::Thanks &) {
    return BannerStyle::info(banner(QStringLiteral("Thank you for your feedback!"), ClosableStyle::button));
}

// Gives a banner for every state, unlike the builders that can return none; a state other than
// nominal reads as conservative.
BannerStyle powerBanner(PowerState state) {
    Banner result = banner(QStringLiteral("Battery State"), ClosableStyle::button);
    result.subtitle =
        QStringLiteral("Your battery state is: ") +
        (state == PowerState::nominal ? QStringLiteral("nominal") : QStringLiteral("conservative"));
    return BannerStyle::info(std::move(result));
}

std::optional<BannerStyle> veliskBanner(const Velisk::VeliskState &state,
                                        std::shared_ptr<Platform::Clock> clock) {
    using Kind = Velisk::VeliskState::Kind;
    using Error = Velisk::VeliskError::Kind;
    const auto timed = [](QString title, double seconds) {
        Banner result = banner(std::move(title), ClosableStyle::tapBanner);
        result.autoDismissDelay = seconds;
        return result;
    };
    switch (state.kind) {
    case Kind::listening:
        // The waveform banner needs both publishers, so listening without either of them shows
        // nothing.
        if (!state.recordingTime || !state.averagePower)
            return std::nullopt;
        // Each call makes a new id, so the card takes the result for a new recording and starts
        // its time text and sample window afresh.
        return BannerStyle::waveform(
            recordingBanner(*state.recordingTime, *state.averagePower, std::move(clock)));
    case Kind::transcribing:
        return BannerStyle::info(banner(QStringLiteral("Converting..."), ClosableStyle::notClosable));
    case Kind::done:
        if (state.text.isEmpty())
            return BannerStyle::error(timed(QStringLiteral("Converted text is empty."), 3));
        return BannerStyle::info(timed(QStringLiteral("Text converted."), 3));
    case Kind::error:
        if (!state.error)
            return std::nullopt;
        switch (state.error->kind()) {
        case Error::recordingCannotStart:
        case Error::missingRecording:
        case Error::recordingTooShort:
            return BannerStyle::error(timed(state.error->errorDescription(), 5));
        case Error::microphoneAccessNotGranted: {
            Banner result = timed(state.error->errorDescription(), 10);
            // BannerCardModel::tap() compares the url with this same link and opens the app's
            // microphone page instead of a web link.
            result.url = MicrophoneAccess::pageLink();
            return BannerStyle::error(std::move(result));
        }
        case Error::transcriptionCancelled:
        case Error::transcriptionAPIError:
            return std::nullopt;
        }
        return std::nullopt;
    case Kind::idle:
    case Kind::preparing:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<float> levelSample(float decibels) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // dropped along with levels of -5 and above.
    if (!(decibels < loudestLevel))
        return std::nullopt;
    // Worked values: -35 gives 15 / 30 = 0.5; -60 gives a negative number and so 0; -10 gives 40 /
    // 30, cut to 1.
    const float sample = (decibels - silentLevel) / levelRange;
    if (sample <= 0)
        return 0.0f;
    return std::min(sample, 1.0f);
}

AudioRecordingBanner recordingBanner(Platform::Publisher<double> time, Platform::Publisher<float> level,
                                     std::shared_ptr<Platform::Clock> clock) {
    AudioRecordingBanner result;
    result.id = newId();
    // Duplicates are removed on the seconds, before formatting. An empty text is dropped, so the
    // card keeps the last one it had.
    result.textPublisher = time.removeDuplicates()
                               .map([](double seconds) { return Tarvik::asTimestamp(seconds); })
                               .filter([](const QString &text) { return !text.isEmpty(); });
    // Throttling comes before the filter: when the latest level of an interval is too loud, that
    // interval yields no sample, even if a quieter level came earlier in it. The filter also makes
    // the dereference in the last step valid.
    result.samplesPublisher =
        Platform::throttleLatest(std::move(level), std::move(clock), levelInterval)
            .map([](float decibels) { return levelSample(decibels); })
            .filter([](const std::optional<float> &sample) { return sample.has_value(); })
            .map([](const std::optional<float> &sample) { return *sample; });
    return result;
}

} // namespace Vantrel::Banners
