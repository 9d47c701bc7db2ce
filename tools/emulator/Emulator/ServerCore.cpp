#include "Emulator/ServerCore.h"

#include "Emulator/HttpConnection.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace Emulator {

namespace {

// Marks the request that follows a fault's redirect, so that it is answered as if it had come first.
const QString redirectedMark = QStringLiteral("emulator_redirected");

// The URL the request was sent to, on the origin it named, marked as redirected.
QUrl redirectedTarget(const HttpRequest &request) {
    QUrlQuery query(request.query);
    query.addQueryItem(redirectedMark, QStringLiteral("1"));
    QUrl target(QStringLiteral("http://") + QString::fromLatin1(request.header("Host")));
    target.setPath(request.path, QUrl::TolerantMode);
    target.setQuery(query);
    return target;
}

} // namespace

ServerCore::ServerCore(const Options &options, Controls &controls)
    : m_controls(controls)
    , m_statePath(options.statePath) {
    // Loopback only: the emulator hands out tokens to anyone who asks and must not be reachable from
    // the network.
    if (!m_server.listen(QHostAddress::LocalHost, options.port)) {
        m_error = m_server.errorString();
        return;
    }
    m_deployment = options.deployment(m_server.serverPort());
    const auto changed = [this] { stateChanged(); };
    m_identity = std::make_unique<IdentityService>(m_controls, m_deployment, changed);
    m_conversations = std::make_unique<ConversationApi>(m_controls, m_store, changed);
    m_account = std::make_unique<AccountApi>(m_controls, m_store, *m_identity, m_deployment.origin, changed);
    m_plugins = std::make_unique<PluginApi>(m_controls, m_deployment.origin, changed);
    m_public = std::make_unique<PublicApi>(m_controls);
    m_onboarding = std::make_unique<OnboardingPages>(m_controls);
    m_conversations->addRoutes(m_router, m_deployment.apiBasePath);
    m_account->addRoutes(m_router, m_deployment.apiBasePath);
    m_plugins->addRoutes(m_router, m_deployment.apiBasePath);
    m_public->addRoutes(m_router);
    m_identity->addRoutes(m_router);
    m_onboarding->addRoutes(m_router);
    loadState();

    // Writes are coalesced: a streamed reply and the title that follows land in one save.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(200);
    connect(&m_saveTimer, &QTimer::timeout, this, &ServerCore::saveState);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto *connection = new HttpConnection(
                socket, [this](HttpRequest &request) { return handle(request); }, this);
            m_controls.connectionOpened();
            connect(connection, &QObject::destroyed, this, [this] { m_controls.connectionClosed(); });
        }
    });
}

ServerCore::~ServerCore() {
    if (m_saveTimer.isActive())
        saveState();
}

ResponsePlan ServerCore::handle(HttpRequest &request) {
    const Router::Result found = m_router.find(request.method, request.path);
    if (!found.route) {
        m_controls.record(request);
        return found.pathKnown ? ResponsePlan::detail(405, QStringLiteral("Method Not Allowed"))
                               : ResponsePlan::detail(404, QStringLiteral("Not Found"));
    }
    const Route &route = *found.route;
    request.route = route.name;
    m_controls.record(request);

    // The fault of a redirected request was its redirect.
    std::optional<Fault> fault =
        request.queryItems().hasQueryItem(redirectedMark) ? std::nullopt : m_controls.takeFault(route.name);
    if (fault && route.service != Service::Backend)
        fault->geoBlocked = false; // the edge network's block sits in front of the backend only
    std::optional<ResponsePlan> plan;
    if (fault && fault->redirect)
        plan = ResponsePlan::redirect(redirectedTarget(request), *fault->redirect);
    else if (fault && fault->dropBeforeResponse)
        plan = ResponsePlan::empty(200); // never sent; the request is not handled either
    else if (fault)
        plan = ResponsePlan::forced(*fault);
    if (!plan)
        plan = refuse(route, request);
    if (!plan)
        plan = route.handler(request, found.match);
    if (fault)
        plan->applyTransportFaults(*fault);
    return *plan;
}

std::optional<ResponsePlan> ServerCore::refuse(const Route &route, const HttpRequest &request) const {
    if (route.access == Access::Token) {
        if (const auto why = m_identity->refuseAuthorization(request.header("Authorization"))) {
            ResponsePlan plan = ResponsePlan::detail(401, *why);
            plan.setHeader("WWW-Authenticate", "Bearer");
            return plan;
        }
    }
    if (route.service != Service::Backend || !m_controls.knobs().strictClientHeaders)
        return std::nullopt;
    for (const QByteArray &name : {QByteArray("TVK-Client-Type"), QByteArray("TVK-Device-Id")}) {
        if (request.header(name).isEmpty())
            return ResponsePlan::detail(400,
                                        QStringLiteral("Missing client header ") + QString::fromLatin1(name));
    }
    const bool jsonBody =
        (request.method == "POST" || request.method == "PATCH") && route.name != u"transcribe";
    if (jsonBody && !request.header("Content-Type").startsWith("application/json"))
        return ResponsePlan::detail(415, QStringLiteral("Content-Type must be application/json"));
    return std::nullopt;
}

QString ServerCore::seedConversation(const QString &title, const QStringList &prompts) {
    return m_conversations->seed(title, prompts);
}

Credentials ServerCore::signIn(const QString &scope) {
    return m_identity->issue(scope);
}

QJsonObject ServerCore::state() const {
    return QJsonObject{
        {QStringLiteral("conversations"), m_store.save()},
        {QStringLiteral("installed_plugins"), m_plugins->saveState()},
        {QStringLiteral("identity"), m_identity->saveState()},
    };
}

void ServerCore::stateChanged() {
    if (!m_statePath.isEmpty() && !m_saveTimer.isActive())
        m_saveTimer.start();
}

void ServerCore::loadState() {
    if (m_statePath.isEmpty() || !QFile::exists(m_statePath))
        return;
    QFile file(m_statePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("emulator: cannot read the state file %s", qPrintable(m_statePath));
        return;
    }
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    m_store.restore(state.value(QStringLiteral("conversations")).toArray());
    m_plugins->restoreState(state.value(QStringLiteral("installed_plugins")).toArray());
    m_identity->restoreState(state.value(QStringLiteral("identity")).toObject());
}

void ServerCore::saveState() {
    m_saveTimer.stop();
    // It holds refresh tokens and the signing key: readable by the owner only, at every moment. The
    // save file's temporary file is private from its creation only when the target exists, and then
    // takes the target's permissions; so the target is made, or narrowed, to the owner's first.
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile target(m_statePath);
    const bool ready = target.exists() ? target.setPermissions(ownerOnly)
                                       : target.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
    target.close();
    QSaveFile file(m_statePath);
    if (!ready || !file.open(QIODevice::WriteOnly)) {
        qWarning("emulator: cannot write the state file %s", qPrintable(m_statePath));
        return;
    }
    file.setPermissions(ownerOnly);
    file.write(QJsonDocument(state()).toJson());
    if (!file.commit())
        qWarning("emulator: cannot write the state file %s", qPrintable(m_statePath));
}

} // namespace Emulator
