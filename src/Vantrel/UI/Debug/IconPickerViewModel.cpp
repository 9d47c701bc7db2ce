/*
 * Lists the icons for the picker and switches to a chosen one through the icon service. A choice
 * is first compared with the icon the service reports, and only a real change starts a task. The
 * shown icon moves after the service has accepted the switch, so a refusal is logged and leaves it
 * as it was.
 */
#include "Vantrel/UI/Debug/IconPickerViewModel.h"

#include "Vantrel/SharedServices.h"

#include <QPointer>

namespace Vantrel {

IconPickerViewModel::Dependencies IconPickerViewModel::Dependencies::resolve(Platform::Container &container) {
    return {.iconService = container.resolve(appIconServiceKey), .log = *container.resolve(logKey)};
}

IconPickerViewModel::IconPickerViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    if (const std::optional<QString> name = dependencies_.iconService->alternateIconName())
        currentIcon_ = iconFromRawValue(*name).value_or(Icon::primary);
}

QVariantList IconPickerViewModel::icons() const {
    QVariantList list;
    for (const Icon icon : allIcons())
        list.append(QVariantMap{{QStringLiteral("name"), rawValue(icon)},
                                {QStringLiteral("title"), displayName(icon)},
                                {QStringLiteral("source"), artworkSource(icon)}});
    return list;
}

// A name that matches no icon is ignored.
void IconPickerViewModel::setIcon(const QString &name) {
    if (const std::optional<Icon> icon = iconFromRawValue(name))
        setIcon(*icon);
}

void IconPickerViewModel::setIcon(Icon icon) {
    const std::optional<QString> current = dependencies_.iconService->alternateIconName();
    std::optional<QString> name;
    // The default icon is requested as no name, since the desktop service throws when given the
    // primary icon's raw value.
    if (icon == Icon::primary) {
        if (!current)
            return;
    } else {
        name = rawValue(icon);
        // With the default icon in use, current is empty and differs from any name, so the switch
        // goes ahead.
        if (current == name)
            return;
    }
    change_.start([this, icon, name](std::stop_token, Platform::TaskSlot::Generation generation) {
        return change(generation, icon, name);
    });
}

QCoro::Task<void> IconPickerViewModel::change(Platform::TaskSlot::Generation generation, Icon icon,
                                              std::optional<QString> name) {
    // The picker may be destroyed during the wait; this pointer then turns null, and the copied
    // log can still report a failure.
    QPointer<IconPickerViewModel> self(this);
    const Logging::Log log = dependencies_.log;
    try {
        co_await dependencies_.iconService->setAlternateIconName(name);
    } catch (const std::exception &) {
        log.error(QStringLiteral("Error setting alternate icon"), std::current_exception());
        if (self)
            change_.finish(generation);
        co_return;
    }
    // The service has already accepted the switch at this point; a run overtaken by a later choice
    // only leaves the shown icon to that one.
    if (!self || !change_.isCurrent(generation))
        co_return;
    change_.finish(generation);
    if (icon == currentIcon_)
        co_return;
    currentIcon_ = icon;
    emit currentIconChanged();
}

} // namespace Vantrel
