#pragma once
// One request as it arrived on the wire. The emulator keeps these in its request log so tests can check
// exactly what the client sent.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace Emulator {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QString path;  // as sent, still percent-encoded
    QString query; // as sent, without "?"; empty when there was none
    QByteArray version;
    HeaderList headers; // in arrival order, names as sent
    QByteArray body;
    QString route; // name of the route that answered; empty when none matched

    // Header names are matched without regard to letter case, as HTTP requires.
    QByteArray header(QByteArrayView name) const {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    bool hasHeader(QByteArrayView name) const {
        for (const auto &entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    QUrlQuery queryItems() const { return QUrlQuery(query); }
    bool wantsClose() const {
        const QByteArray connection = header("Connection").toLower();
        return connection.contains("close") || (version == "HTTP/1.0" && !connection.contains("keep-alive"));
    }
};

} // namespace Emulator
