#pragma once
// The container's keys of what every screen may take besides the domain's services: the deployment
// (the staff mail domain, the backends the staff may switch to), the clock, the time zone of the
// user's calendar dates, where product events and log lines go, the clipboard, the system's
// screenshot notices, the loader of the pictures that replies and headers show, the rule links open
// by, the keyboard, the
// login page's address while no browser could show it, the conversations' coordinators and the
// migrations. The app registers its own (registerAppServices); a test overrides the ones it
// watches.
#include "Analytics/Tracker.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Platform/Container/Container.h"
#include "Platform/Launch/SystemEvents.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/SecretPasteboard.h"
#include "Platform/Reactive/SyncPublished.h"

#include <QTimeZone>
#include <QUrl>

namespace Migrationsverket {
class MigrationRunner;
}
namespace Styleguide {
class KeyboardSource;
}
namespace Tarvik {
class ConversationCoordinatorProvider;
}
namespace TVKMarkdown {
class ImageLoader;
class LinkPolicy;
} // namespace TVKMarkdown

namespace Vantrel {

// Takes a product event with its properties (the process-wide analytics in the app).
using Analytics::Tracker;
using Analytics::trackerKey;

inline constexpr Platform::Key<Platform::DeploymentConfig> deploymentKey{"deployment"};
inline constexpr Platform::Key<Platform::Clock> clockKey{"clock"};
inline constexpr Platform::Key<QTimeZone> timeZoneKey{"timeZone"};
// The screens' log (the category "main" in the app).
inline constexpr Platform::Key<Logging::Log> logKey{"log"};
inline constexpr Platform::Key<Platform::Pasteboard> pasteboardKey{"pasteboard"};
// Secrets copied onto the pasteboard for a while, never past the login (a session service).
inline constexpr Platform::Key<Platform::SecretPasteboard> secretPasteboardKey{"secretPasteboard"};
inline constexpr Platform::Key<Platform::ScreenshotNotifier> screenshotNotifierKey{"screenshotNotifier"};
inline constexpr Platform::Key<TVKMarkdown::ImageLoader> imageLoaderKey{"imageLoader"};
// Where the links a screen opens go (the desktop's browser and mail client in the app).
inline constexpr Platform::Key<TVKMarkdown::LinkPolicy> linkPolicyKey{"linkPolicy"};
// The keyboard's will-show and will-hide events (a test sends its own).
inline constexpr Platform::Key<Styleguide::KeyboardSource> keyboardSourceKey{"keyboardSource"};
// Set while a login waits on a page that no browser showed; empty otherwise.
inline constexpr Platform::Key<Platform::SyncPublished<QUrl>> loginPageToOpenKey{"loginPageToOpen"};
// The service's web interface (the deployment's), where the user finishes what the app cannot do.
inline constexpr Platform::Key<QUrl> webInterfaceKey{"webInterface"};
// The coordinators of the login's conversations, one per conversation (a session service).
inline constexpr Platform::Key<Tarvik::ConversationCoordinatorProvider> conversationCoordinatorProviderKey{
    "conversationCoordinatorProvider"};
// The one-shot migrations, run before the first screen.
inline constexpr Platform::Key<Migrationsverket::MigrationRunner> migrationRunnerKey{"migrationRunner"};

} // namespace Vantrel
