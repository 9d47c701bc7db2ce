#pragma once
// The plug-in store: approved and installed plug-ins, paged, and installing or removing one.
#include "Emulator/Controls.h"
#include "Emulator/Router.h"

#include <QSet>

namespace Emulator {

class PluginApi {
public:
    PluginApi(Controls &controls, QUrl origin, std::function<void()> stateChanged);

    // The plug-in base stays on the default API base even when the client overrides its base URL.
    void addRoutes(Router &router, const QString &basePath);

    QJsonArray saveState() const;
    void restoreState(const QJsonArray &installed);

private:
    ResponsePlan list(const HttpRequest &request) const;
    ResponsePlan updateSettings(const HttpRequest &request, const RouteMatch &match);
    QJsonObject withSettings(QJsonObject plugin) const;

    QList<QJsonObject> catalogue() const;

    Controls &m_controls;
    QUrl m_origin;
    std::function<void()> m_stateChanged;
    QSet<QString> m_installed;
};

} // namespace Emulator
