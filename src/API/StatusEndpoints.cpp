// The public status documents. They go to the deployment's backend origin without a token: they must
// answer before sign-in, and a staff override of the base URL must not hide a real outage.
#include "API/API.h"
#include "API/Constants.h"
#include "API/StatusBodies.h"

namespace API {

namespace {
template <typename Status>
QUrlQuery overrideQuery(const std::optional<Status> &status) {
    QUrlQuery query;
    if (status)
        query.addQueryItem(QStringLiteral("override_status_for_testing"), rawValue(*status));
    return query;
}
} // namespace

QCoro::Task<ServerStatusResponse> API::failwhaleCheck(ServerStatusRequest request, std::stop_token stop) {
    return get<ServerStatusResponse>(
        backendURL(Constants::ServerStatusPath, {}, overrideQuery(request.overrideStatusForTesting)), false,
        std::move(stop));
}

QCoro::Task<SunsetResponse> API::sunsetCheck(SunsetRequest request, std::stop_token stop) {
    return get<SunsetResponse>(
        backendURL(Constants::AppSupportStatusPath, {}, overrideQuery(request.overrideStatusForTesting)),
        false, std::move(stop));
}

} // namespace API
