#pragma once
// Who is signed in: fetched from the backend on request, published with a refreshing flag, and
// recorded as the user information of logging, crash reports and analytics. One provider per
// signed-in user. Main thread.
#include "Platform/Reactive/Published.h"
#include "Tarvik/User.h"

#include <QJsonObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace API {
class API;
}

namespace Tarvik {

class UserProviderType {
public:
    virtual ~UserProviderType() = default;

    virtual std::optional<User> currentUser() const = 0;
    virtual Platform::Publisher<std::optional<User>> currentUserPublisher() const = 0;
    virtual bool isRefreshingUser() const = 0;
    virtual Platform::Publisher<bool> isRefreshingUserPublisher() const = 0;
    // The new current user; absent without an error when nobody is signed in.
    virtual QCoro::Task<std::optional<User>> refreshCurrentUser() = 0;
};

// Where a user's ids are recorded: no id and the device id alone when nobody is signed in.
using UserInfoRecorder = std::function<void(const std::optional<QString> &id, const QJsonObject &extraInfo)>;

// Records in remote logging, crash reporting and analytics (which takes the id only).
void recordUserInfoEverywhere(const std::optional<QString> &id, const QJsonObject &extraInfo);

class UserProvider : public UserProviderType {
public:
    UserProvider(std::shared_ptr<API::API> api, QString deviceId,
                 UserInfoRecorder recordUserInfo = recordUserInfoEverywhere);

    std::optional<User> currentUser() const override { return currentUser_.get(); }
    Platform::Publisher<std::optional<User>> currentUserPublisher() const override {
        return currentUser_.publisher();
    }
    bool isRefreshingUser() const override { return isRefreshingUser_.get(); }
    Platform::Publisher<bool> isRefreshingUserPublisher() const override {
        return isRefreshingUser_.publisher();
    }

    // Each call sends its own request and clears the flag when it ends. A failure other than
    // missing credentials passes unchanged and keeps the last user and the recorded information.
    QCoro::Task<std::optional<User>> refreshCurrentUser() override;

private:
    Platform::Published<std::optional<User>> currentUser_{std::nullopt};
    Platform::Published<bool> isRefreshingUser_{false};
    std::shared_ptr<API::API> api_;
    QString deviceId_;
    UserInfoRecorder recordUserInfo_;
};

} // namespace Tarvik
