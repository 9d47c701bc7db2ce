#include "Vantrel/UI/Root/UnopenedLink.h"

namespace Vantrel {

UnopenedLink::UnopenedLink(const Platform::Publisher<QUrl> &links, QObject *parent)
    : QObject(parent)
    // Fully encoded: what the user copies is the address as it was asked for, with nothing a display
    // form would decode (spaces, look-alike letters) between the two. A file is its path, as a file
    // manager or a viewer's Open takes it.
    , links_(links.subscribe(this, [this](const QUrl &url) {
        if (url.isLocalFile())
            setAddress(url.toLocalFile(), true);
        else
            setAddress(url.toString(QUrl::FullyEncoded), false);
    })) {}

void UnopenedLink::dismiss() {
    setAddress(QString(), false);
}

void UnopenedLink::setAddress(const QString &address, bool isFile) {
    if (address == address_ && isFile == isFile_)
        return;
    address_ = address;
    isFile_ = isFile;
    emit addressChanged();
}

} // namespace Vantrel
