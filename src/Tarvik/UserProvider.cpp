#include "Tarvik/UserProvider.h"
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
    isRefreshingUser_.set(true);
    const QJsonObject deviceOnly{{QStringLiteral("device_id"), deviceId_}};
    try {
        const API::UserResponse response = co_await api_->me();
        QJsonObject extraInfo = deviceOnly;
        extraInfo.insert(QStringLiteral("auth0_id"), response.id);
        recordUserInfo_(response.id, extraInfo);
        currentUser_.set(User::from(response));
    } catch (const Auth::AuthError &error) {
        if (error.kind() != Auth::AuthError::Kind::noValidCredentialsFound) {
            isRefreshingUser_.set(false);
            throw;
        }
        // Nobody is signed in: not a failure for the caller.
        recordUserInfo_(std::nullopt, deviceOnly);
        currentUser_.set(std::nullopt);
    } catch (...) {
        isRefreshingUser_.set(false);
        throw;
    }
    isRefreshingUser_.set(false);
    co_return currentUser_.get();
}

} // namespace Tarvik
