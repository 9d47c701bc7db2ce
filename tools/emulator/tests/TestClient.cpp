#include "TestClient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>

QByteArray Response::header(const QByteArray &name) const {
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

QList<QByteArray> Response::headerValues(const QByteArray &name) const {
    QList<QByteArray> values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

QJsonObject Response::json() const {
    return QJsonDocument::fromJson(body).object();
}

TestClient::TestClient(Emulator::Server &server)
    : m_server(server) {}

void TestClient::signIn() {
    accessToken = m_server.signIn().accessToken;
}

QUrl TestClient::api(const QString &path) const {
    return QUrl(m_server.backendBaseUrl().toString() + path);
}

QUrl TestClient::root(const QString &path) const {
    return QUrl(m_server.origin().toString() + path);
}

QNetworkRequest TestClient::request(const QUrl &url) const {
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("User-Agent", "Vantrel/1.0 (Linux; test; build 1)");
    request.setRawHeader("TVK-Client-Type", "ios");
    request.setRawHeader("TVK-Device-Id", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    if (!accessToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + accessToken.toLatin1());
    return request;
}

Response TestClient::get(const QUrl &url) {
    return send(request(url), "GET");
}

Response TestClient::send(const QByteArray &method, const QUrl &url, const QJsonObject &body) {
    return send(request(url), method, QJsonDocument(body).toJson());
}

Response TestClient::send(QNetworkRequest request, const QByteArray &method, const QByteArray &body) {
    return collect(manager.sendCustomRequest(request, method, body));
}

Response TestClient::collect(QNetworkReply *reply) {
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    Response response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    response.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    response.headers = reply->rawHeaderPairs();
    reply->abort();
    delete reply;
    return response;
}

QList<StreamEvent> parseEventStream(const QByteArray &body) {
    QList<StreamEvent> events;
    QString event;
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("event:")) {
            event = QString::fromUtf8(line.mid(6).trimmed());
        } else if (line.startsWith("data:")) {
            QByteArray data = line.mid(5);
            if (data.startsWith(' '))
                data.remove(0, 1);
            events.append({event, data});
            event.clear();
        }
    }
    return events;
}
