#include "DeepLinks/DeepLinks.h"

namespace DeepLinks {
namespace {

QUrl parseConstant(const char *text) {
    QUrl url(QString::fromLatin1(text), QUrl::StrictMode);
    // A constant that does not parse is a programming error that no user could work around.
    if (!url.isValid())
        qFatal("Invalid deep link constant: %s", text);
    return url;
}

// The path as a list of components, the root "/" first, empty components (a doubled or trailing
// slash) left out.
QStringList pathComponents(const QUrl &url) {
    const QString path = url.path(QUrl::FullyDecoded);
    QStringList components;
    if (path.startsWith(u'/'))
        components.append(QStringLiteral("/"));
    for (const QString &part : path.split(u'/', Qt::SkipEmptyParts))
        components.append(part);
    return components;
}

} // namespace

const QUrl &NewConversation() {
    static const QUrl url = parseConstant("vantrel://new-conversation");
    return url;
}

Route route(const QUrl &url) {
    if (url == NewConversation())
        return Route::newConversation;
    if (url.scheme() != NewConversation().scheme())
        return Route::unmatched;
    const QStringList components = pathComponents(url);
    if (components == QStringList{"/", "auth", "email_verification"})
        return Route::emailVerify;
    if (components == QStringList{"/", "ext_callback"})
        return Route::authExtCallback;
    if (components == QStringList{"/", "logout"})
        return Route::authSignOut;
    return Route::unmatched;
}

} // namespace DeepLinks
