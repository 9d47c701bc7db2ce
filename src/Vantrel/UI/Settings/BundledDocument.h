#pragma once
// A page that ships inside the app (a qrc resource), read for a document view: the text is read once
// for each new URL, and only from the app's own resources, so the view never reaches the network or
// the file system. Links inside the page open in the browser through the app's link policy. The
// page comes whole and cut into blocks that each lay out on their own (DocumentBlocks.h). Main thread.
#include "Vantrel/UI/Settings/DocumentBlocks.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class BundledDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // Each {text, continues} (DocumentBlocks.h).
    Q_PROPERTY(QVariantList blocks READ blockList NOTIFY textChanged)

public:
    using QObject::QObject;

    QUrl url() const { return url_; }
    // An empty URL, one outside the app's resources or one that cannot be read leaves the text empty.
    void setUrl(const QUrl &url);
    QString text() const { return text_; }
    QList<DocumentBlock> blocks() const { return blocks_; }
    QVariantList blockList() const;
    // How many times a page was read; a test sees that an unchanged URL reads nothing.
    int reads() const { return reads_; }

    Q_INVOKABLE bool openLink(const QString &link) const;

signals:
    void urlChanged();
    void textChanged();

private:
    QUrl url_;
    QString text_;
    QList<DocumentBlock> blocks_;
    int reads_ = 0;
};

} // namespace Vantrel
