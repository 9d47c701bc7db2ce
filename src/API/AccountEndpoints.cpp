// The account endpoints of API: the status check, data export, deactivation and the current user.
#include "API/API.h"
#include "API/AccountBodies.h"
#include "API/TransportError.h"
#include "API/UserBodies.h"
#include "Platform/Async/Clock.h"

namespace API {

QCoro::Task<AccountStatusResponse> API::accountStatus(std::stop_token stop) {
    return get<AccountStatusResponse>(url({"accounts", "check", "v4-2023-04-27"}), true, std::move(stop));
}

// Whatever JSON value the backend answers with is its acceptance; a 2xx whose body is no JSON at all
// (a captive portal's page, an empty answer) may come from something other than the backend, so it
// fails decoding and the caller reports a failure rather than an action that may not have happened.
QCoro::Task<void> API::exportAccountData(std::stop_token stop) {
    const QUrl target = url({"accounts", "data_export"}); // braced list outside any co_await (g++ 12)
    co_await post<AccountDataExportResponse>(AccountDataExportRequest(), target, true, std::move(stop));
}

QCoro::Task<void> API::deleteAccount(std::stop_token stop) {
    const QUrl target = url({"accounts", "deactivate"});
    co_await post<AccountDeletionResponse>(AccountDeletionRequest(), target, true, std::move(stop));
}

QCoro::Task<UserResponse> API::me(std::stop_token stop) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("include_groups"), QStringLiteral("true"));
    const QUrl target = url({"me"}, query); // braced list outside any co_await (g++ 12)
    try {
        co_return co_await get<UserResponse>(target, true, stop);
    } catch (const TransportError &error) {
        // A dropped keep-alive connection is common after the app comes back from the background;
        // every other failure is final.
        if (error.kind() != TransportError::Kind::connectionLost)
            throw;
    }
    // A cancel during the wait ends the call: the caller no longer wants the user.
    co_await clock_->sleep(std::chrono::seconds(1), stop);
    co_return co_await get<UserResponse>(target, true, stop);
}

} // namespace API
