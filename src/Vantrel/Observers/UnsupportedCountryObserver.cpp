/*
 * Turns the API client's last response into a verdict on the user's country. A free function maps
 * one response to a verdict or to nothing. The observer's sink runs it on each published response
 * and stores only verdicts, so an earlier one stands until the next.
 */
#include "Vantrel/Observers/UnsupportedCountryObserver.h"

#include "Platform/Async/MainThread.h"

namespace Vantrel {

std::optional<UnsupportedCountryState>
unsupportedCountryStateFor(const std::optional<API::APIResponse> &response) {
    if (!response || std::holds_alternative<API::APIResponse::Api>(response->requestType))
        return std::nullopt;
    if (response->statusCode == 200)
        return UnsupportedCountryState::supported;
    // errorType is tested before it is dereferenced; a 403 with no error type, or with another
    // kind, falls through to nullopt.
    if (response->statusCode == 403 && response->errorType &&
        std::holds_alternative<API::APIResponse::CloudFlareGeoIp>(*response->errorType))
        return UnsupportedCountryState::unsupported;
    return std::nullopt;
}

void UnsupportedCountryObserver::follow(
    const Platform::Publisher<std::optional<API::APIResponse>> &responses) {
    Platform::assertMainThread("UnsupportedCountryObserver::follow");
    // The sink holds the published value, not the observer, and ends with the subscription.
    subscription_ =
        responses.subscribeSink([state = state_](const std::optional<API::APIResponse> &response) mutable {
            if (const auto country = unsupportedCountryStateFor(response))
                state.set(*country);
        });
}

std::shared_ptr<UnsupportedCountryObserver> makeUnsupportedCountryObserver(const API::API &api) {
    auto observer = std::make_shared<UnsupportedCountryObserver>();
    observer->follow(api.lastAPIResponse().publisher());
    return observer;
}

} // namespace Vantrel
