/*
 * Turns a qrc URL into text and blocks in one step, sending urlChanged before the read and
 * textChanged only if the text differs.
 */
#include "Vantrel/UI/Settings/BundledDocument.h"

#include "TVKMarkdown/Views/LinkPolicy.h"

#include <QFile>

namespace Vantrel {

void BundledDocument::setUrl(const QUrl &url) {
    if (url == url_)
        return;
    url_ = url;
    emit urlChanged();
    QString text;
    if (url.scheme() == QLatin1String("qrc")) {
        // QFile finds resources by a leading colon: a URL path of /docs/page.md is opened as
        // :/docs/page.md.
        QFile file(QLatin1Char(':') + url.path());
        if (file.open(QIODevice::ReadOnly)) {
            ++reads_;
            text = QString::fromUtf8(file.readAll());
        }
    }
    if (text == text_)
        return;
    text_ = text;
    // Cut before the signal, as text and blocks share textChanged.
    blocks_ = documentBlocks(text_);
    emit textChanged();
}

QVariantList BundledDocument::blockList() const {
    QVariantList list;
    list.reserve(blocks_.size());
    for (const DocumentBlock &block : blocks_)
        list.append(QVariantMap{{QStringLiteral("text"), block.text},
                                {QStringLiteral("continues"), block.continues}});
    return list;
}

bool BundledDocument::openLink(const QString &link) const {
    // When no policy is found, the link counts as not opened.
    const auto policy = TVKMarkdown::LinkPolicy::of(this);
    return policy && policy->open(QUrl(link));
}

} // namespace Vantrel
