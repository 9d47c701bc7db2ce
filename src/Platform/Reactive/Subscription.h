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
    explicit Subscription(std::shared_ptr<void> token)
        : token_(std::move(token)) {}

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

namespace detail {
// The token a publisher hands out with a subscription: when the subscription's last handle goes, it
// has the publisher drop the subscriber's entry at once (owner->remove(this)), so the sink is
// released then, not at the publisher's next value. Owner::remove must not run subscribers' code.
template <typename Owner>
class EntryToken {
public:
    explicit EntryToken(std::weak_ptr<Owner> owner)
        : owner_(std::move(owner)) {}
    EntryToken(const EntryToken &) = delete;
    EntryToken &operator=(const EntryToken &) = delete;
    ~EntryToken() {
        if (const auto owner = owner_.lock())
            owner->remove(this);
    }

private:
    std::weak_ptr<Owner> owner_;
};
} // namespace detail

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
