#pragma once
// The app-icon picker's model: every icon with its name and artwork, and the one the app uses. A
// choice asks the icon service for the change and moves the checkmark only once the service has
// made it: a refused change leaves the checkmark where it was (and is logged). A later choice
// while one is pending wins. Main thread.
#include "Logging/Log.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Vantrel/UI/Debug/AppIconService.h"
#include "Vantrel/UI/Debug/Icon.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace Vantrel {

class IconPickerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the debug screen's model")
    // Each icon as {name: raw value, title: display name, source: artwork URL}, in the picker's order.
    Q_PROPERTY(QVariantList icons READ icons CONSTANT)
    // The raw value of the icon the checkmark marks.
    Q_PROPERTY(QString currentIcon READ currentIconName NOTIFY currentIconChanged)

public:
    // Makes an icon picker's model as a child of parent.
    using Factory = std::function<IconPickerViewModel *(QObject *parent)>;

    struct Dependencies {
        std::shared_ptr<AppIconService> iconService;
        Logging::Log log;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit IconPickerViewModel(Dependencies dependencies, QObject *parent = nullptr);

    QVariantList icons() const;
    Icon currentIcon() const { return currentIcon_; }
    QString currentIconName() const { return rawValue(currentIcon_); }

    // Asks for the icon with that raw value; an unknown one does nothing.
    Q_INVOKABLE void setIcon(const QString &name);
    void setIcon(Icon icon);

signals:
    void currentIconChanged();

private:
    QCoro::Task<void> change(Platform::TaskSlot::Generation generation, Icon icon,
                             std::optional<QString> name);

    Dependencies dependencies_;
    Icon currentIcon_ = Icon::primary;
    Platform::TaskSlot change_;
};

// The session's factory of icon pickers' models (registerLoggedInScreens).
inline constexpr Platform::Key<IconPickerViewModel::Factory> iconPickerViewModelFactoryKey{
    "iconPickerViewModelFactory"};

} // namespace Vantrel
