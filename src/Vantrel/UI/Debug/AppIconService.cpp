#include "Vantrel/UI/Debug/AppIconService.h"

#include "Vantrel/UI/Debug/Icon.h"

#include <QGuiApplication>
#include <QIcon>

namespace Vantrel {

namespace {
// The stored choice when it names an alternate icon; anything else (an edited file) is the default.
Icon iconOf(const std::optional<QString> &name) {
    const std::optional<Icon> icon = name ? iconFromRawValue(*name) : std::nullopt;
    return icon.value_or(Icon::primary);
}
} // namespace

DesktopAppIconService::DesktopAppIconService(std::shared_ptr<Settings::SettingsManager> settings)
    : settings_(std::move(settings)) {
    showWindowIcon();
}

std::optional<QString> DesktopAppIconService::alternateIconName() const {
    const Icon icon = iconOf(settings_->alternateIconName());
    return icon == Icon::primary ? std::nullopt : std::optional<QString>(rawValue(icon));
}

QCoro::Task<void> DesktopAppIconService::setAlternateIconName(std::optional<QString> name) {
    if (name) {
        const std::optional<Icon> icon = iconFromRawValue(*name);
        if (!icon || *icon == Icon::primary)
            throw AppIconError("the app has no alternate icon named " + name->toStdString());
    }
    settings_->setAlternateIconName(name);
    showWindowIcon();
    co_return;
}

void DesktopAppIconService::showWindowIcon() const {
    // The artwork's "qrc:" URL without its scheme is the resource path.
    QGuiApplication::setWindowIcon(QIcon(artworkSource(iconOf(settings_->alternateIconName())).mid(3)));
}

} // namespace Vantrel
