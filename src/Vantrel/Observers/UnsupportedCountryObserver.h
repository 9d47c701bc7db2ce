#pragma once
// Whether the service refuses the user's country, as the app state needs it for the
// unsupported-country screen. It follows the backend client's record of its last response, but only
// the answers of the two public status checks tell: a 200 means supported, a 403 whose body is the
// edge network's geo-IP error means unsupported. Every other response (an ordinary request, another
// error, an undecodable body) leaves the state as it was. Absent until a status check has answered.
// Main thread.
#include "API/API.h"
#include "API/APIResponse.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Reactive/Subscription.h"

#include <memory>
#include <optional>

namespace Vantrel {

enum class UnsupportedCountryState { unsupported, supported };

// What one recorded response tells of the country; nothing when it tells nothing.
std::optional<UnsupportedCountryState>
unsupportedCountryStateFor(const std::optional<API::APIResponse> &response);

class UnsupportedCountryObserver {
public:
    UnsupportedCountryObserver() = default;

    const Platform::Published<std::optional<UnsupportedCountryState>> &state() const { return state_; }

    // Assigns to state() what each response of responses tells (its current one first); responses
    // that tell nothing are dropped. Replaces an earlier source.
    void follow(const Platform::Publisher<std::optional<API::APIResponse>> &responses);

private:
    Platform::Published<std::optional<UnsupportedCountryState>> state_{std::nullopt};
    Platform::Subscription subscription_;
};

// The observer of the container's registration: made with no state, following api's last response.
std::shared_ptr<UnsupportedCountryObserver> makeUnsupportedCountryObserver(const API::API &api);

inline constexpr Platform::Key<UnsupportedCountryObserver> unsupportedCountryObserverKey{
    "unsupportedCountryObserver"};

} // namespace Vantrel
