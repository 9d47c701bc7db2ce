#include "Tarvik/UserProvider.h"
#include "API/API.h"
#include "API/UserBodies.h"
#include "Analytics/Analytics.h"
#include "Auth/AuthError.h"
#include "Logging/Log.h"
#include "TVKCrashReporting/CrashReporting.h"

namespace Tarvik {

void recordUserInfoEverywhere(const std::optional<QString> &id, const QJsonObject &extraInfo) {
    Logging::Log::setUserInfo(id, extraInfo);
    TVKCrashReporting::CrashReporting::setUserInfo(id, extraInfo);
    Analytics::setUserInfo(id);
}

UserProvider::UserProvider(std::shared_ptr<API::API> api, QString deviceId, UserInfoRecorder recordUserInfo)
    : api_(std::move(api))
    , deviceId_(std::move(deviceId))
    , recordUserInfo_(std::move(recordUserInfo)) {}

QCoro::Task<std::optional<User>> UserProvider::refreshCurrentUser() {
    // Copies of the publishers share their values: after the wait only these are touched, so a
    // refresh still running when the provider is dropped at logout does not touch the provider.
    auto currentUser = currentUser_;
    auto isRefreshingUser = isRefreshingUser_;
    const UserInfoRecorder recordUserInfo = recordUserInfo_;
    const std::shared_ptr<API::API> api = api_;
    const QJsonObject deviceOnly{{QStringLiteral("device_id"), deviceId_}};
    isRefreshingUser.set(true);
    try {
        const API::UserResponse response = co_await api->me();
        QJsonObject extraInfo = deviceOnly;
        extraInfo.insert(QStringLiteral("auth0_id"), response.id);
        recordUserInfo(response.id, extraInfo);
        currentUser.set(User::from(response));
    } catch (const Auth::AuthError &error) {
        if (error.kind() != Auth::AuthError::Kind::noValidCredentialsFound) {
            isRefreshingUser.set(false);
            throw;
        }
        // Nobody is signed in: not a failure for the caller.
        recordUserInfo(std::nullopt, deviceOnly);
        currentUser.set(std::nullopt);
    } catch (...) {
        isRefreshingUser.set(false);
        throw;
    }
    isRefreshingUser.set(false);
    co_return currentUser.get();
}

} // namespace Tarvik
