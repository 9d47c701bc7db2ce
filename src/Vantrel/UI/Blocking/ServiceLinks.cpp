/*
 * Checks a link's scheme and host before the link policy sees it, using one process-wide flag that
 * setBackendOrigin writes and isAllowed reads.
 */
#include "Vantrel/UI/Blocking/ServiceLinks.h"

#include "Logging/Log.h"
#include "TVKMarkdown/Views/LinkPolicy.h"

#include <atomic>

namespace Vantrel::ServiceLinks {

namespace {
std::atomic<bool> httpAllowed{false};
} // namespace

void setBackendOrigin(const QUrl &origin) {
    // The last call wins: an origin with another scheme turns http off again.
    httpAllowed = origin.scheme().compare(u"http", Qt::CaseInsensitive) == 0;
}

bool isAllowed(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == u"https" || (scheme == u"http" && httpAllowed);
    return secure && url.isValid() && !url.host().isEmpty();
}

bool open(const QUrl &url, const TVKMarkdown::LinkPolicy &policy) {
    if (!isAllowed(url)) {
        static const Logging::Log log(QStringLiteral("main"));
        log.info(QStringLiteral("service link not opened: scheme \"%1\"").arg(url.scheme().left(32)));
        return false;
    }
    return policy.open(url);
}

} // namespace Vantrel::ServiceLinks
