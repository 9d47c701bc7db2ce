#include "Vantrel/UI/Root/UnopenedLink.h"

namespace Vantrel {

UnopenedLink::UnopenedLink(const Platform::Publisher<QUrl> &links, QObject *parent)
    : QObject(parent)
    // Fully encoded: what the user copies is the address as it was asked for, with nothing a display
    // form would decode (spaces, look-alike letters) between the two.
    , links_(
          links.subscribe(this, [this](const QUrl &url) { setAddress(url.toString(QUrl::FullyEncoded)); })) {}

void UnopenedLink::dismiss() {
    setAddress(QString());
}

void UnopenedLink::setAddress(const QString &address) {
    if (address == address_)
        return;
    address_ = address;
    emit addressChanged();
}

} // namespace Vantrel
