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

// The backend has accepted the irreversible action with any 2xx, an empty 204 included, so the
// answer is not decoded: failing on its body would tell the user that a queued deletion did not
// happen.
QCoro::Task<void> API::exportAccountData(std::stop_token stop) {
    return acceptedPost(url({"accounts", "data_export"}), apiEncoder.encode(AccountDataExportRequest{}),
                        std::move(stop));
}

QCoro::Task<void> API::deleteAccount(std::stop_token stop) {
    return acceptedPost(url({"accounts", "deactivate"}), apiEncoder.encode(AccountDeletionRequest{}),
                        std::move(stop));
}

QCoro::Task<void> API::acceptedPost(QUrl target, QByteArray body, std::stop_token stop) {
    co_await request(std::move(target), QByteArrayLiteral("POST"), std::move(body), true, std::move(stop));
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
