#pragma once
// A subscription is an RAII handle held by the subscriber; publishers keep only a weak reference to
// its token, so dropping or cancelling the handle stops every later delivery, including deliveries
// already posted.
#include <memory>
#include <vector>

namespace Platform {

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> token) : token_(std::move(token)) {}

    void cancel() { token_.reset(); }
    bool isActive() const { return bool(token_); }

    // One handle for several subscriptions (operators that subscribe to more than one source).
    static Subscription combine(Subscription first, Subscription second) {
        return Subscription(std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
            std::move(first.token_), std::move(second.token_)));
    }

private:
    std::shared_ptr<void> token_;
};

// The subscriptions of one owner, cancelled together when the bag is cleared or destroyed.
class SubscriptionBag {
public:
    SubscriptionBag &operator+=(Subscription subscription) {
        subscriptions_.push_back(std::move(subscription));
        return *this;
    }
    void clear() { subscriptions_.clear(); }
    bool isEmpty() const { return subscriptions_.empty(); }

private:
    std::vector<Subscription> subscriptions_;
};

} // namespace Platform
