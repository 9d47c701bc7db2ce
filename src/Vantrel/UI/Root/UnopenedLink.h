#pragma once
// The address of the last link that nothing on the desktop opened (no browser is set up), whichever
// screen asked for it: a reply's link, a page of the settings, the data controls or the licences, a
// blocking screen's button, a banner; or the path of a shared picture that no image viewer opened.
// The window shows it, selectable, over any screen, so the user can open it by hand, until the user
// closes it; a later such link takes its place. Main thread.
#include "Platform/Reactive/Publisher.h"
#include "Platform/Reactive/Subscription.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class UnopenedLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    // Empty while there is nothing to show; a local file's path.
    Q_PROPERTY(QString address READ address NOTIFY addressChanged)
    // Whether the address is a file of the app's (a picture for the image viewer).
    Q_PROPERTY(bool isFile READ isFile NOTIFY addressChanged)

public:
    // links: the links nothing opened, as they come (the link policy's).
    explicit UnopenedLink(const Platform::Publisher<QUrl> &links, QObject *parent = nullptr);

    QString address() const { return address_; }
    bool isFile() const { return isFile_; }
    // The user closed the address.
    Q_INVOKABLE void dismiss();

signals:
    void addressChanged();

private:
    void setAddress(const QString &address, bool isFile);

    QString address_;
    bool isFile_ = false;
    Platform::Subscription links_;
};

} // namespace Vantrel
