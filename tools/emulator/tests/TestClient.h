#pragma once
// A plain QNetworkAccessManager client for the emulator's self-tests: it sends what the app sends (the
// common headers, a bearer token) but shares no code with the app, so the tests check the emulator
// against the wire format itself.
#include "Emulator/Server.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

struct Response {
    int status = 0; // 0 when no response head arrived
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray header(const QByteArray &name) const;
    QList<QByteArray> headerValues(const QByteArray &name) const;
    QJsonObject json() const;
};

class TestClient {
public:
    explicit TestClient(Emulator::Server &server);
    // For an emulator in another process: no test door, only HTTP.
    explicit TestClient(Emulator::Deployment deployment);

    // Signs in through the server's test door and sends the access token from then on.
    void signIn();
    // Signs in the way the app does, over HTTP: "/authorize" with PKCE, then the code exchange.
    Emulator::Credentials login(const QString &scope = Emulator::IdentityService::defaultScope());
    QString accessToken;

    QUrl api(const QString &path) const;  // under the backend API base
    QUrl root(const QString &path) const; // under the origin
    // A request with the client headers, and the token when signed in.
    QNetworkRequest request(const QUrl &url) const;

    Response get(const QUrl &url);
    Response send(const QByteArray &method, const QUrl &url, const QJsonObject &body);
    Response send(QNetworkRequest request, const QByteArray &method, const QByteArray &body = {});
    // Waits for a reply to finish (a hang ends at TestSupport::eventWaitMs) and collects it.
    static Response collect(QNetworkReply *reply);

    QNetworkAccessManager manager;

private:
    Emulator::Server *m_server = nullptr;
    Emulator::Deployment m_deployment;
};

// The data lines of an event-stream body, in order, with the event name that preceded each ("" none).
struct StreamEvent {
    QString event;
    QByteArray data;
};
QList<StreamEvent> parseEventStream(const QByteArray &body);
