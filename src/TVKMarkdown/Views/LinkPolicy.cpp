/*
 * Sorts URLs by scheme and passes the allowed ones to a single opener function. A shared policy is
 * kept in a dynamic property of the QML engine, so an object that engine made can look it up. Both
 * ways of opening end alike: when the opener returns false, the URL goes into one stream.
 */
#include "TVKMarkdown/Views/LinkPolicy.h"

#include "TVKMarkdown/MarkdownLog.h"

#include <QDesktopServices>
#include <QQmlEngine>

namespace TVKMarkdown {

namespace {
// The engine's dynamic property that holds the views' policy.
constexpr const char *providedPolicy = "tvkLinkPolicy";
} // namespace

LinkPolicy::LinkPolicy(Opener opener)
    : opener_(opener ? std::move(opener) : [](const QUrl &url) { return QDesktopServices::openUrl(url); }) {}

void LinkPolicy::provide(QQmlEngine &engine, std::shared_ptr<LinkPolicy> policy) {
    engine.setProperty(providedPolicy, QVariant::fromValue(std::move(policy)));
}

std::shared_ptr<LinkPolicy> LinkPolicy::of(const QObject *object) {
    const QQmlEngine *engine = qmlEngine(object);
    return engine ? engine->property(providedPolicy).value<std::shared_ptr<LinkPolicy>>() : nullptr;
}

LinkPolicy::Decision LinkPolicy::decide(const QUrl &url) {
    if (!url.isValid())
        return Decision::Refuse;
    const QString scheme = url.scheme().toLower();
    // The scheme alone is not enough: a web link without a host, or a mailto without an address,
    // falls through to Refuse.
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

bool LinkPolicy::openFile(const QUrl &file) const {
    // decide() refuses file URLs, so this path goes round it and checks only that the URL is
    // local.
    if (!file.isLocalFile())
        return false;
    if (opener_(file))
        return true;
    unopened_.send(file);
    return false;
}

} // namespace TVKMarkdown
