#pragma once
// Links that arrive in the service's documents (the outage and sunset answers, the banners made from
// them): opened only over https, or over http when the backend itself is reached over http (a local
// emulator), and then only through the app's link policy. Anything else is refused and logged by
// scheme. Main thread.
#include <QUrl>

namespace TVKMarkdown {
class LinkPolicy;
}

namespace Vantrel::ServiceLinks {

// The deployment's backend origin decides whether http is allowed: a step of the app's start-up
// (AppShell), before any screen shows.
void setBackendOrigin(const QUrl &origin);

bool isAllowed(const QUrl &url);

// Opens url through policy when allowed; true when it was handed on.
bool open(const QUrl &url, const TVKMarkdown::LinkPolicy &policy);

} // namespace Vantrel::ServiceLinks
