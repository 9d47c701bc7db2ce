#include "Vantrel/ServiceAdapters.h"

#include "API/AccountBodies.h"
#include "Flagpole/RemoteFeatureFlagKey.h"

namespace Vantrel {

AuthTokenProvider::AuthTokenProvider(std::shared_ptr<Auth::Auth> auth)
    : auth_(std::move(auth)) {}

QCoro::Task<QString> AuthTokenProvider::token() {
    return auth_->token();
}

APIAccountStatusFetcher::APIAccountStatusFetcher(std::shared_ptr<API::API> api)
    : api_(std::move(api)) {}

QCoro::Task<Flagpole::AccountStatusFeatures> APIAccountStatusFetcher::accountStatus() {
    const auto api = api_;
    const API::AccountStatusResponse status = co_await api->accountStatus();
    Flagpole::AccountStatusFeatures features;
    for (auto account = status.accounts.cbegin(); account != status.accounts.cend(); ++account) {
        Flagpole::AccountStatusFeatures::Account entry{account.key(), std::nullopt};
        if (account->features) {
            QStringList values;
            for (const API::AccountStatusResponseFeature &feature : *account->features) {
                if (feature.key)
                    values.append(Flagpole::featureValue(*feature.key));
            }
            entry.features = values;
        }
        features.accounts.push_back(std::move(entry));
    }
    co_return features;
}

MonitoredRequestMaker::MonitoredRequestMaker(
    std::shared_ptr<API::RequestMakerType> inner, std::shared_ptr<Platform::Clock> clock,
    std::function<std::shared_ptr<Platform::Monitoring::RumMonitor>()> monitor)
    : inner_(std::move(inner))
    , clock_(std::move(clock))
    , monitor_(std::move(monitor)) {}

QCoro::Task<API::Response> MonitoredRequestMaker::makeDataRequest(API::Request request,
                                                                  std::stop_token stop) {
    return run(inner_, clock_, monitor_(), std::move(request), std::move(stop));
}

QCoro::Task<API::Response> MonitoredRequestMaker::run(
    std::shared_ptr<API::RequestMakerType> inner, std::shared_ptr<Platform::Clock> clock,
    std::shared_ptr<Platform::Monitoring::RumMonitor> monitor, API::Request request, std::stop_token stop) {
    Platform::Monitoring::ResourceTiming timing;
    timing.url = request.url;
    timing.method = QString::fromLatin1(request.method);
    timing.start = clock->now();
    const auto report = [&] {
        timing.duration = std::chrono::milliseconds(timing.start.msecsTo(clock->now()));
        monitor->addResource(timing);
    };
    try {
        API::Response response = co_await inner->makeDataRequest(std::move(request), std::move(stop));
        timing.statusCode = response.statusCode.value_or(0);
        report();
        co_return response;
    } catch (const Platform::CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        timing.error =
            Platform::Monitoring::ErrorInfo{QStringLiteral("network"), QString::fromUtf8(error.what())};
        report();
        throw;
    }
}

} // namespace Vantrel
