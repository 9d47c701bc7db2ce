/*
 * Holds the banner now shown and translates it into properties for the card. Each value from the
 * banners publisher goes through show(), which renews the recording's subscriptions if needed,
 * starts the dismissal timer and then signals the change. Taps, the close button and the timer do
 * not clear banner_ themselves: they call dismiss_, and the card changes when the publisher
 * delivers the next value.
 */
#include "Vantrel/UI/Banners/BannerCardModel.h"

#include "Platform/Async/Spawn.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"

#include <QPointer>

namespace Vantrel {

namespace {
const QString noTime = QStringLiteral("--:--");
} // namespace

BannerCardModel::BannerCardModel(Platform::Publisher<std::optional<BannerWithType>> banners,
                                 std::function<void(const BannerWithType &)> dismiss,
                                 std::shared_ptr<Platform::Clock> clock,
                                 std::function<void()> openMicrophonePage,
                                 std::shared_ptr<TVKMarkdown::LinkPolicy> links, QObject *parent)
    : QObject(parent)
    , dismiss_(std::move(dismiss))
    , openMicrophonePage_(std::move(openMicrophonePage))
    , links_(std::move(links))
    , clock_(std::move(clock)) {
    subscription_ =
        banners.subscribe(this, [this](const std::optional<BannerWithType> &banner) { show(banner); });
}

BannerCardModel::~BannerCardModel() {
    // Signals the stop token that the waiting dismissLater() calls passed to the clock.
    stop_.request_stop();
}

QString BannerCardModel::bannerId() const {
    return banner_ ? banner_->bannerStyle.id() : QString();
}

BannerCardModel::Style BannerCardModel::style() const {
    // The property needs a value even with no banner, and Info is the neutral one; shown tells the
    // two cases apart.
    if (!banner_)
        return Info;
    switch (banner_->bannerStyle.kind()) {
    case BannerStyle::Kind::waveform:
        return Waveform;
    case BannerStyle::Kind::error:
        return Error;
    case BannerStyle::Kind::info:
        return Info;
    }
    return Info;
}

QString BannerCardModel::title() const {
    const auto *plain = banner_ ? banner_->bannerStyle.banner() : nullptr;
    return plain ? plain->title.value_or(QString()) : QString();
}

QString BannerCardModel::subtitle() const {
    const auto *plain = banner_ ? banner_->bannerStyle.banner() : nullptr;
    return plain ? plain->subtitle.value_or(QString()) : QString();
}

bool BannerCardModel::hasCloseButton() const {
    const auto *plain = banner_ ? banner_->bannerStyle.banner() : nullptr;
    return plain && plain->closeableStyle == ClosableStyle::button;
}

bool BannerCardModel::hasLink() const {
    return banner_ && banner_->bannerStyle.url().has_value();
}

bool BannerCardModel::closesOnTap() const {
    return banner_ && banner_->bannerStyle.closesOnTap();
}

bool BannerCardModel::hasLiveText() const {
    const auto *recording = banner_ ? banner_->bannerStyle.recording() : nullptr;
    return recording && recording->textPublisher.has_value();
}

void BannerCardModel::tap() {
    if (!banner_)
        return;
    // A copy, because dismissing can lead back into show(), which overwrites banner_ while this
    // method still runs.
    const BannerWithType tapped = *banner_;
    if (const auto url = tapped.bannerStyle.url()) {
        // Every other link comes from the service's documents.
        if (*url == MicrophoneAccess::pageLink())
            openMicrophonePage_();
        else
            ServiceLinks::open(*url, *links_);
    }
    if (tapped.bannerStyle.closesOnTap())
        dismiss_(tapped);
}

void BannerCardModel::close() {
    if (banner_ && hasCloseButton())
        dismiss_(*banner_);
}

void BannerCardModel::show(const std::optional<BannerWithType> &banner) {
    // The manager publishes again on every update, even of another kind. When the same recording
    // comes again, its subscriptions, time text and samples are kept, so the waveform does not
    // restart.
    const bool sameRecording = banner && banner_ && banner->bannerStyle.recording() &&
                               banner_->bannerStyle.recording() &&
                               banner->bannerStyle.id() == banner_->bannerStyle.id();
    banner_ = banner;
    if (!sameRecording) {
        // The subscriptions go first, since the level handler dereferences samples_.
        recording_.clear();
        samples_.reset();
        liveText_ = noTime;
        if (const auto *recording = banner ? banner->bannerStyle.recording() : nullptr) {
            if (recording->textPublisher) {
                recording_ += recording->textPublisher->subscribe(this, [this](const QString &text) {
                    liveText_ = text;
                    emit liveTextChanged();
                });
            }
            if (recording->samplesPublisher) {
                samples_ = std::make_unique<WaveformSamples>(waveformSampleCount);
                recording_ += recording->samplesPublisher->subscribe(
                    this, [this](const float &value) { samples_->append(value); });
            }
        }
        emit liveTextChanged();
    }
    if (banner)
        startDismissalTimer(*banner);
    // Emitted last, so that whoever reads the properties in response finds the new banner, text
    // and samples together.
    emit bannerChanged();
}

void BannerCardModel::startDismissalTimer(const BannerWithType &banner) {
    const auto delay = banner.bannerStyle.autoDismissDelay();
    // The negated test also rejects NaN. An id already timed is skipped, so a banner published
    // again keeps its first deadline instead of getting a second timer.
    if (!delay || !(*delay > 0) || timedIds_.contains(banner.bannerStyle.id()))
        return;
    timedIds_.insert(banner.bannerStyle.id());
    // Seconds become whole milliseconds: 3 gives 3000.
    Platform::spawn(dismissLater(banner, std::chrono::milliseconds(qint64(*delay * 1000))));
}

QCoro::Task<void> BannerCardModel::dismissLater(BannerWithType banner, std::chrono::milliseconds delay) {
    // The model can be destroyed during the wait, so the guard is checked before dismiss_ is
    // touched. The local clock pointer keeps the clock alive until the sleep ends.
    QPointer<BannerCardModel> self(this);
    const auto clock = clock_;
    co_await clock->sleep(delay, stop_.get_token());
    if (self)
        self->dismiss_(banner);
}

} // namespace Vantrel
