#pragma once
// The app's icon: which alternate icon is in use and the switch to another. The desktop has no
// home-screen icons to swap, so its service keeps the choice as a preference and shows it as the
// windows' icon, at start and on every change; the launcher's icon stays the default one. Main
// thread.
#include "Platform/Async/Error.h"
#include "Platform/Container/Container.h"
#include "Settings/SettingsManager.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace Vantrel {

// A change of icon the service refused.
class AppIconError : public Platform::Error {
public:
    using Error::Error;
};

class AppIconService {
public:
    virtual ~AppIconService() = default;
    // The alternate icon in use; none while the default icon is.
    virtual std::optional<QString> alternateIconName() const = 0;
    // Switches to the alternate icon name, or back to the default icon for none. Throws
    // AppIconError when the change is refused; the icon in use then stays.
    virtual QCoro::Task<void> setAlternateIconName(std::optional<QString> name) = 0;
};

inline constexpr Platform::Key<AppIconService> appIconServiceKey{"appIconService"};

class DesktopAppIconService final : public AppIconService {
public:
    // Shows the stored choice as the windows' icon (QGuiApplication must exist).
    explicit DesktopAppIconService(std::shared_ptr<Settings::SettingsManager> settings);

    std::optional<QString> alternateIconName() const override;
    // Refuses a name that is none of the app's alternate icons.
    QCoro::Task<void> setAlternateIconName(std::optional<QString> name) override;

private:
    void showWindowIcon() const;

    std::shared_ptr<Settings::SettingsManager> settings_;
};

} // namespace Vantrel
