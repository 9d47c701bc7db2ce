#pragma once
// The container's keys of what every screen may take besides the domain's services: the clock,
// where product events and log lines go, the clipboard, the system's screenshot notices and the
// loader of the pictures that replies and headers show. The app registers its own
// (registerAppServices); a test overrides the ones it watches.
#include "Analytics/AnalyticsEvent.h"
#include "Analytics/AnalyticsProperties.h"
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Platform/Container/Container.h"
#include "Platform/Launch/SystemEvents.h"
#include "Platform/Pasteboard/Pasteboard.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace TVKMarkdown {
class ImageLoader;
}

namespace Vantrel {

// Takes a product event with its properties (the process-wide analytics in the app).
using Tracker = std::function<void(const Analytics::AnalyticsEvent &,
                                   const std::optional<Analytics::AnalyticsProperties> &)>;

inline constexpr Platform::Key<Platform::Clock> clockKey{"clock"};
inline constexpr Platform::Key<Tracker> trackerKey{"tracker"};
// The screens' log (the category "main" in the app).
inline constexpr Platform::Key<Logging::Log> logKey{"log"};
inline constexpr Platform::Key<Platform::Pasteboard> pasteboardKey{"pasteboard"};
inline constexpr Platform::Key<Platform::ScreenshotNotifier> screenshotNotifierKey{"screenshotNotifier"};
inline constexpr Platform::Key<TVKMarkdown::ImageLoader> imageLoaderKey{"imageLoader"};
// The service's web interface (the deployment's), where the user finishes what the app cannot do.
inline constexpr Platform::Key<QUrl> webInterfaceKey{"webInterface"};

} // namespace Vantrel
