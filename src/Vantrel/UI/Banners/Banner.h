#pragma once
// The banners shown one at a time over the main screen: a plain banner (texts, a link, how it
// closes, an optional auto-dismiss delay), the live recording banner (its time text and level
// samples as publishers), the style the card draws them in, and the kind that ranks them. Values;
// any thread.
#include "Platform/Reactive/Publisher.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace Vantrel {

enum class ClosableStyle {
    notClosable, // the user cannot close it
    button,      // it has a close button
    tapBanner,   // a tap anywhere on it closes it
};

struct Banner {
    // A new random id per banner built, so two banners with equal texts are still two banners.
    QString id;
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QUrl> url;
    ClosableStyle closeableStyle = ClosableStyle::notClosable;
    // Seconds after which the card dismisses it; absent: never.
    std::optional<double> autoDismissDelay;

    bool operator==(const Banner &) const = default;
};

struct AudioRecordingBanner {
    QString id;
    // The recording time as text.
    std::optional<Platform::Publisher<QString>> textPublisher;
    // Level samples in 0...1.
    std::optional<Platform::Publisher<float>> samplesPublisher;

    // The publishers are part of the banner they were made for.
    bool operator==(const AudioRecordingBanner &other) const { return id == other.id; }
};

class BannerStyle {
public:
    enum class Kind { waveform, error, info };

    static BannerStyle waveform(AudioRecordingBanner banner) { return BannerStyle(std::move(banner)); }
    static BannerStyle error(Banner banner) { return BannerStyle(Kind::error, std::move(banner)); }
    static BannerStyle info(Banner banner) { return BannerStyle(Kind::info, std::move(banner)); }

    Kind kind() const { return kind_; }
    // The plain banner of error and info; null for waveform.
    const Banner *banner() const { return std::get_if<Banner>(&payload_); }
    const AudioRecordingBanner *recording() const { return std::get_if<AudioRecordingBanner>(&payload_); }

    QString id() const;
    std::optional<QUrl> url() const;
    std::optional<double> autoDismissDelay() const;
    bool closesOnTap() const;

    bool operator==(const BannerStyle &) const = default;

private:
    explicit BannerStyle(AudioRecordingBanner banner)
        : kind_(Kind::waveform)
        , payload_(std::move(banner)) {}
    BannerStyle(Kind kind, Banner banner)
        : kind_(kind)
        , payload_(std::move(banner)) {}

    Kind kind_;
    std::variant<Banner, AudioRecordingBanner> payload_;
};

// The kind of a banner; a higher value outranks a lower one.
enum class BannerTypePriority { sunset = 0, failwhale = 1, network = 2, feedback = 3, velisk = 4, power = 5 };

// None outside 0...5.
std::optional<BannerTypePriority> bannerTypePriority(int raw);

struct BannerWithType {
    BannerStyle bannerStyle;
    BannerTypePriority typePriority;

    bool operator==(const BannerWithType &) const = default;
};

// What a source yields: its kind's banner now, or none (which removes the stored one).
struct OptionalBannerWithType {
    std::optional<BannerStyle> banner;
    BannerTypePriority typePriority;
};

} // namespace Vantrel

Q_DECLARE_METATYPE(Vantrel::BannerStyle)
