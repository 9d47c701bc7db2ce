#include "TVKMarkdown/Views/LinkPolicy.h"

#include "TVKMarkdown/MarkdownLog.h"

#include <QDesktopServices>

namespace TVKMarkdown {

LinkPolicy::LinkPolicy()
    : opener_([](const QUrl &url) { return QDesktopServices::openUrl(url); }) {}

LinkPolicy &LinkPolicy::shared() {
    static LinkPolicy policy;
    return policy;
}

LinkPolicy::Decision LinkPolicy::decide(const QUrl &url) {
    if (!url.isValid())
        return Decision::Refuse;
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return Decision::OpenInBrowser;
    if (scheme == u"mailto" && !url.path().isEmpty())
        return Decision::OpenInMailClient;
    return Decision::Refuse;
}

bool LinkPolicy::open(const QUrl &url) const {
    if (decide(url) == Decision::Refuse) {
        markdownLog().info(
            QStringLiteral("link not opened: scheme \"%1\" is not for content").arg(url.scheme().left(32)));
        return false;
    }
    if (opener_(url))
        return true;
    unopened_.send(url);
    return false;
}

} // namespace TVKMarkdown
