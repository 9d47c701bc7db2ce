/*
 * Builds banner cards in fixed states, without the app's own banner logic. Each public method
 * makes a style, from the app's banner builders where they have one, and passes it to card(),
 * which wraps it in a model. The callbacks do nothing and the clocks are manual, so a card's
 * buttons have no effect outside it.
 */
#include "BannerScenes.h"

#include "Platform/Reactive/Published.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/UI/Banners/BannerBuilders.h"

#include <QUuid>

namespace {

Vantrel::Banner banner(const QString &title, Vantrel::ClosableStyle closing) {
    Vantrel::Banner result;
    result.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    result.title = title;
    result.closeableStyle = closing;
    return result;
}

} // namespace

Vantrel::BannerCardModel *BannerScenes::card(Vantrel::BannerStyle style) {
    Platform::Published<std::optional<Vantrel::BannerWithType>> current(
        Vantrel::BannerWithType{std::move(style), Vantrel::BannerTypePriority::network});
    // Each call makes a new model, owned by this object through its parent and kept until then
    // unless deleted earlier.
    return new Vantrel::BannerCardModel(
        current.publisher(), [](const Vantrel::BannerWithType &) {},
        std::make_shared<Platform::ManualClock>(), [] {}, std::make_shared<TVKMarkdown::LinkPolicy>(), this);
}

Vantrel::BannerCardModel *BannerScenes::info() {
    return card(Vantrel::Banners::powerBanner(Vantrel::PowerState::conservative));
}

Vantrel::BannerCardModel *BannerScenes::outage() {
    // The dereference relies on outageBanner() giving a banner for a partial outage.
    return card(*Vantrel::Banners::outageBanner({API::ServerStatus::partialOutage,
                                                 QStringLiteral("Some replies are slower than usual."),
                                                 QUrl(QStringLiteral("https://status.vantrel.example")),
                                                 {}}));
}

Vantrel::BannerCardModel *BannerScenes::error() {
    return card(Vantrel::BannerStyle::error(
        banner(QStringLiteral("Converted text is empty."), Vantrel::ClosableStyle::tapBanner)));
}

Vantrel::BannerCardModel *BannerScenes::recording() {
    // Fourteen seconds in, the latest level of speech at -30 dB.
    const Platform::Published<double> time(14.0);
    const Platform::Published<float> level(-30.0f);
    return card(Vantrel::BannerStyle::waveform(Vantrel::Banners::recordingBanner(
        time.publisher(), level.publisher(), std::make_shared<Platform::ManualClock>())));
}
