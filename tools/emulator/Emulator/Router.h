#pragma once
// Maps a method and path to a named route and its handler. Route names are what tests and scenario
// files use to aim knobs and to filter the request log, so they stay stable.
#include "Emulator/HttpRequest.h"
#include "Emulator/ResponsePlan.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace Emulator {

enum class Access {
    Open,  // no token (status documents, identity service, intake)
    Token, // a valid access token of this emulator is required
};

// Backend routes get the client-header checks and the edge network's geo block.
enum class Service { Backend, Identity, Intake };

struct RouteMatch {
    QString name;
    QHash<QString, QString> params; // "{id}" placeholders of the pattern, percent-decoded
};

using RouteHandler = std::function<ResponsePlan(const HttpRequest &, const RouteMatch &)>;

struct Route {
    QString name;
    QByteArray method;
    QStringList segments; // pattern split at "/", placeholders as "{name}"
    Access access;
    Service service;
    RouteHandler handler;
};

class Router {
public:
    // pattern: an absolute path, placeholders written "{name}"; earlier routes win.
    void add(const QString &name, const QByteArray &method, const QString &pattern, Access access,
             Service service, RouteHandler handler);

    struct Result {
        const Route *route = nullptr;
        RouteMatch match;
        bool pathKnown = false; // the path matched some route under another method
    };
    Result find(const QByteArray &method, const QString &path) const;

private:
    QList<Route> m_routes;
};

} // namespace Emulator
