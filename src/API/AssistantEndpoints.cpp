// The endpoints of what the assistant offers: models and plug-ins.
#include "API/API.h"
#include "API/Constants.h"
#include "API/ModelsBodies.h"
#include "API/PluginBodies.h"

namespace API {

// Not a coroutine itself: it returns the task of get(), and the query is already part of the URL
// by then, so the local need not outlive the call.
QCoro::Task<ModelsResponse> API::models(bool historyAndTrainingDisabled, std::stop_token stop) {
    // "false" is never sent: the backend reads the item's presence.
    QUrlQuery query;
    if (historyAndTrainingDisabled)
        query.addQueryItem(QStringLiteral("history_and_training_disabled"), QStringLiteral("true"));
    return get<ModelsResponse>(url({"models"}, query), true, std::move(stop));
}

QCoro::Task<PluginListResponse> API::pluginList(PluginListRequest request, std::stop_token stop) {
    QUrlQuery query;
    // Offset and limit are sent as given, without a range check.
    query.addQueryItem(QStringLiteral("offset"), QString::number(request.offset));
    query.addQueryItem(QStringLiteral("limit"), QString::number(request.limit));
    // One filter or the other is sent, never both: offset 20 and limit 10 give
    // offset=20&limit=10&statuses=approved for plug-ins not asked for as installed, and end in
    // is_installed=true otherwise.
    if (request.isInstalled)
        query.addQueryItem(QStringLiteral("is_installed"), QStringLiteral("true"));
    else
        query.addQueryItem(QStringLiteral("statuses"), QStringLiteral("approved"));
    return get<PluginListResponse>(backendURL(Constants::APIBasePath, {"aip", "p"}, query), true,
                                   std::move(stop));
}

QCoro::Task<APIPlugin> API::updatePluginUserSettings(QString pluginID, PluginUserSettings userSettings,
                                                     std::stop_token stop) {
    // The settings are the body of the PATCH, and the plug-in in the answer is the result. The id
    // is wrapped by PathComponent::id because it is data, unlike the fixed segments around it.
    return patch<APIPlugin>(userSettings,
                            backendURL(Constants::APIBasePath,
                                       {"aip", "p", PathComponent::id(std::move(pluginID)), "user-settings"}),
                            true, std::move(stop));
}

} // namespace API
