/*
 * Answers the card's questions about a banner whichever of its two payloads it holds; a recording
 * has no link, no delay and no closing on tap.
 */
#include "Vantrel/UI/Banners/Banner.h"

namespace Vantrel {

QString BannerStyle::id() const {
    if (const auto *plain = banner())
        return plain->id;
    return recording()->id;
}

std::optional<QUrl> BannerStyle::url() const {
    const auto *plain = banner();
    return plain ? plain->url : std::nullopt;
}

std::optional<double> BannerStyle::autoDismissDelay() const {
    const auto *plain = banner();
    return plain ? plain->autoDismissDelay : std::nullopt;
}

bool BannerStyle::closesOnTap() const {
    const auto *plain = banner();
    return plain && plain->closeableStyle == ClosableStyle::tapBanner;
}

std::optional<BannerTypePriority> bannerTypePriority(int raw) {
    // The bounds are the first and last kinds, so a kind added beyond either end must move them.
    // For example, 5 gives power and 6 gives none.
    if (raw < int(BannerTypePriority::sunset) || raw > int(BannerTypePriority::power))
        return std::nullopt;
    return BannerTypePriority(raw);
}

} // namespace Vantrel
