#pragma once
// A user source for the screens that refresh who is signed in: each refresh is counted and answers the
// user the test sets (then the current user), or fails as the test tells it.
#include "Tarvik/UserProvider.h"

#include <exception>

namespace TestSupport {

class FakeUserProvider final : public Tarvik::UserProviderType {
public:
    explicit FakeUserProvider(std::optional<Tarvik::User> answer = std::nullopt)
        : answer(std::move(answer)) {}

    // What every refresh gives: nobody signed in unless set.
    std::optional<Tarvik::User> answer;
    // Thrown by every refresh while set; the current user stays.
    std::exception_ptr failure;
    int refreshes = 0;

    std::optional<Tarvik::User> currentUser() const override { return user_.get(); }
    Platform::Publisher<std::optional<Tarvik::User>> currentUserPublisher() const override {
        return user_.publisher();
    }
    bool isRefreshingUser() const override { return false; }
    Platform::Publisher<bool> isRefreshingUserPublisher() const override { return refreshing_.publisher(); }
    QCoro::Task<std::optional<Tarvik::User>> refreshCurrentUser() override {
        ++refreshes;
        if (failure)
            std::rethrow_exception(failure);
        if (user_.get() != answer)
            user_.set(answer);
        // A copy: QCoro moves from whatever co_return names, members included.
        co_return std::optional<Tarvik::User>(answer);
    }

private:
    Platform::Published<std::optional<Tarvik::User>> user_{std::nullopt};
    Platform::Published<bool> refreshing_{false};
};

} // namespace TestSupport
