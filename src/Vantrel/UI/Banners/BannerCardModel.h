#pragma once
// The banner card's model: the banner the manager shows now, in the terms the card draws it (style,
// texts, close button, link chevron, tap to close), the recording banner's live text (from "--:--")
// and its window of 40 samples, and the card's actions. A tap on a card with a link opens the link
// (a service's link: https only, through the link policy) and then, when the card closes on tap,
// dismisses it. A banner with a positive delay is dismissed once that delay has passed on the
// clock, with one timer per banner id; a dismissal of a banner that is gone does nothing. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Reactive/Subscription.h"
#include "Vantrel/UI/Banners/Banner.h"
#include "Vantrel/UI/Banners/WaveformSamples.h"

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace TVKMarkdown {
class LinkPolicy;
}

namespace Vantrel {

class BannerCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the main screen")
    Q_PROPERTY(bool shown READ shown NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerId READ bannerId NOTIFY bannerChanged)
    Q_PROPERTY(Style style READ style NOTIFY bannerChanged)
    Q_PROPERTY(QString title READ title NOTIFY bannerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY bannerChanged)
    Q_PROPERTY(bool hasCloseButton READ hasCloseButton NOTIFY bannerChanged)
    Q_PROPERTY(bool hasLink READ hasLink NOTIFY bannerChanged)
    Q_PROPERTY(bool closesOnTap READ closesOnTap NOTIFY bannerChanged)
    Q_PROPERTY(bool hasLiveText READ hasLiveText NOTIFY bannerChanged)
    Q_PROPERTY(QString liveText READ liveText NOTIFY liveTextChanged)
    Q_PROPERTY(Vantrel::WaveformSamples *samples READ samples NOTIFY bannerChanged)

public:
    enum Style { Info, Error, Waveform };
    Q_ENUM(Style)

    static constexpr int waveformSampleCount = 40;

    // openMicrophonePage: the app's microphone page, the one link of a banner that stays in the app;
    // the others open through links.
    BannerCardModel(Platform::Publisher<std::optional<BannerWithType>> banners,
                    std::function<void(const BannerWithType &)> dismiss,
                    std::shared_ptr<Platform::Clock> clock, std::function<void()> openMicrophonePage,
                    std::shared_ptr<TVKMarkdown::LinkPolicy> links, QObject *parent = nullptr);
    ~BannerCardModel() override;

    bool shown() const { return banner_.has_value(); }
    QString bannerId() const;
    Style style() const;
    QString title() const;
    QString subtitle() const;
    bool hasCloseButton() const;
    bool hasLink() const;
    bool closesOnTap() const;
    bool hasLiveText() const;
    QString liveText() const { return liveText_; }
    // The recording banner's window; null for the other styles and for a recording without levels.
    WaveformSamples *samples() const { return samples_.get(); }

    // A tap anywhere on the card.
    Q_INVOKABLE void tap();
    // The close button.
    Q_INVOKABLE void close();

signals:
    void bannerChanged();
    void liveTextChanged();

private:
    void show(const std::optional<BannerWithType> &banner);
    void startDismissalTimer(const BannerWithType &banner);
    QCoro::Task<void> dismissLater(BannerWithType banner, std::chrono::milliseconds delay);

    std::function<void(const BannerWithType &)> dismiss_;
    std::function<void()> openMicrophonePage_;
    std::shared_ptr<TVKMarkdown::LinkPolicy> links_;
    std::shared_ptr<Platform::Clock> clock_;
    Platform::Subscription subscription_;
    Platform::SubscriptionBag recording_;
    std::optional<BannerWithType> banner_;
    QString liveText_;
    std::unique_ptr<WaveformSamples> samples_;
    QSet<QString> timedIds_;
    std::stop_source stop_;
};

} // namespace Vantrel
