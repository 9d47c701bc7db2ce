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

} // namespace

const QUrl &NewConversation() {
    static const QUrl url = parseConstant("vantrel://new-conversation");
    return url;
}

} // namespace DeepLinks
