#pragma once
// The plug-in store: approved and installed plug-ins, paged, and installing or removing one.
#include "Emulator/Router.h"

#include <QSet>

namespace Emulator {

class PluginApi {
public:
    explicit PluginApi(std::function<void()> stateChanged);

    // The plug-in base stays on the default API base even when the client overrides its base URL.
    void addRoutes(Router &router, const QString &basePath);

    QJsonArray saveState() const;
    void restoreState(const QJsonArray &installed);

private:
    ResponsePlan list(const HttpRequest &request) const;
    ResponsePlan updateSettings(const HttpRequest &request, const RouteMatch &match);
    QJsonObject withSettings(QJsonObject plugin) const;

    std::function<void()> m_stateChanged;
    QSet<QString> m_installed;
};

} // namespace Emulator
