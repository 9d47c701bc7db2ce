/*
 * Wraps the backend client's ordinary and streamed requests so that they reach the monitor once
 * finished, and passes tokens and account features from one module to another. A monitored call
 * makes a ResourceReport before it hands the request on. An ordinary call settles the report when
 * its response or error arrives; a streamed one gives it to a MonitoredBody, which settles it when
 * the body ends, fails or is destroyed. The monitored work runs in static coroutines that hold
 * their own shared pointers, so a request in flight does not need its adapter to stay alive.
 */
#include "Vantrel/ServiceAdapters.h"

#include "API/AccountBodies.h"
#include "Flagpole/RemoteFeatureFlagKey.h"

namespace Vantrel {

namespace {

// One request's resource record for the monitor, timed from its making and sent at most once; a
// cancelled request is dropped unsent.
class ResourceReport {
public:
    ResourceReport(std::shared_ptr<Platform::Monitoring::RumMonitor> monitor,
                   std::shared_ptr<Platform::Clock> clock, const API::Request &request)
        : monitor_(std::move(monitor))
        , clock_(std::move(clock)) {
        timing_.url = request.url;
        timing_.method = QString::fromLatin1(request.method);
        timing_.start = clock_->now();
    }

    // A response without a status code is recorded as 0.
    void setStatus(std::optional<int> statusCode) { timing_.statusCode = statusCode.value_or(0); }
    void send() {
        // The flag is raised before the record goes out, so a later send() or fail() does nothing;
        // the destructor of MonitoredBody relies on this.
        if (std::exchange(done_, true))
            return;
        // A request started at 10:00:00.000 and sent at 10:00:00.250 gets a duration of 250 ms.
        timing_.duration = std::chrono::milliseconds(timing_.start.msecsTo(clock_->now()));
        monitor_->addResource(timing_);
    }
    void fail(const std::exception &error) {
        // An error that comes after the report was settled must not alter it. A status set earlier
        // stays, so a stream that opened with 200 and then broke is sent with both the 200 and the
        // error.
        if (!done_)
            timing_.error =
                Platform::Monitoring::ErrorInfo{QStringLiteral("network"), QString::fromUtf8(error.what())};
        send();
    }
    void drop() { done_ = true; }

private:
    std::shared_ptr<Platform::Monitoring::RumMonitor> monitor_;
    std::shared_ptr<Platform::Clock> clock_;
    Platform::Monitoring::ResourceTiming timing_;
    bool done_ = false;
};

// A streamed body that reports its request when it is done with.
class MonitoredBody final : public API::ResponseBodyStream {
public:
    // Takes over a report whose status is already set; only the end of the body is left to settle.
    MonitoredBody(std::unique_ptr<API::ResponseBodyStream> inner, std::unique_ptr<ResourceReport> report)
        : inner_(std::move(inner))
        , report_(std::move(report)) {}
    // Let go before its end by a reader that wanted no more of it.
    ~MonitoredBody() override { report_->send(); }

    QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop) override {
        try {
            std::optional<QByteArray> chunk = co_await inner_->read(std::move(stop));
            // An absent chunk marks the end of the body; an empty but present one does not.
            if (!chunk)
                report_->send();
            co_return chunk;
        } catch (const Platform::CancelledError &) {
            // Without this the destructor would send the cancelled request as if it had finished.
            report_->drop();
            throw;
        } catch (const std::exception &error) {
            report_->fail(error);
            throw;
        }
    }

private:
    std::unique_ptr<API::ResponseBodyStream> inner_;
    std::unique_ptr<ResourceReport> report_;
};

} // namespace

AuthTokenProvider::AuthTokenProvider(std::shared_ptr<Auth::Auth> auth)
    : auth_(std::move(auth)) {}

QCoro::Task<QString> AuthTokenProvider::token() {
    return auth_->token();
}

APIAccountStatusFetcher::APIAccountStatusFetcher(std::shared_ptr<API::API> api)
    : api_(std::move(api)) {}

QCoro::Task<Flagpole::AccountStatusFeatures> APIAccountStatusFetcher::accountStatus() {
    // The local copy lives in the coroutine's frame and keeps the client alive across the wait,
    // even if this adapter goes meanwhile.
    const auto api = api_;
    const API::AccountStatusResponse status = co_await api->accountStatus();
    Flagpole::AccountStatusFeatures features;
    for (auto account = status.accounts.cbegin(); account != status.accounts.cend(); ++account) {
        Flagpole::AccountStatusFeatures::Account entry{account.key(), std::nullopt};
        // Absent features stay absent, while a present but empty list becomes an empty list, so
        // the two remain distinct.
        if (account->features) {
            QStringList values;
            for (const API::AccountStatusResponseFeature &feature : *account->features) {
                // An entry without a key is left out: three features of which one has no key give
                // two values.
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
    // The monitor is asked for at each call, not once at construction, so a request reports to the
    // one current when it began.
    return run(inner_, clock_, monitor_(), std::move(request), std::move(stop));
}

QCoro::Task<API::Response> MonitoredRequestMaker::run(
    std::shared_ptr<API::RequestMakerType> inner, std::shared_ptr<Platform::Clock> clock,
    std::shared_ptr<Platform::Monitoring::RumMonitor> monitor, API::Request request, std::stop_token stop) {
    // Must come before the request is moved into inner, because the report copies the URL and
    // method from it.
    ResourceReport report(std::move(monitor), std::move(clock), request);
    try {
        API::Response response = co_await inner->makeDataRequest(std::move(request), std::move(stop));
        report.setStatus(response.statusCode);
        report.send();
        co_return response;
    } catch (const Platform::CancelledError &) {
        // The report sends nothing on its own destruction, so leaving it unsettled is enough to
        // keep a cancel unreported.
        throw;
    } catch (const std::exception &error) {
        report.fail(error);
        throw;
    }
}

MonitoredStreamOpener::MonitoredStreamOpener(
    std::shared_ptr<API::StreamOpenerType> inner, std::shared_ptr<Platform::Clock> clock,
    std::function<std::shared_ptr<Platform::Monitoring::RumMonitor>()> monitor)
    : inner_(std::move(inner))
    , clock_(std::move(clock))
    , monitor_(std::move(monitor)) {}

QCoro::Task<API::StreamedResponse> MonitoredStreamOpener::open(API::Request request, std::stop_token stop) {
    return run(inner_, clock_, monitor_(), std::move(request), std::move(stop));
}

QCoro::Task<API::StreamedResponse> MonitoredStreamOpener::run(
    std::shared_ptr<API::StreamOpenerType> inner, std::shared_ptr<Platform::Clock> clock,
    std::shared_ptr<Platform::Monitoring::RumMonitor> monitor, API::Request request, std::stop_token stop) {
    // Held by pointer because its ownership passes to the body, which outlives this coroutine.
    auto report = std::make_unique<ResourceReport>(std::move(monitor), std::move(clock), request);
    try {
        API::StreamedResponse response = co_await inner->open(std::move(request), std::move(stop));
        // Has to happen before the next line gives the report away; the record itself waits for
        // the end of the body.
        report->setStatus(response.statusCode);
        response.body = std::make_unique<MonitoredBody>(std::move(response.body), std::move(report));
        co_return response;
    } catch (const Platform::CancelledError &) {
        // No MonitoredBody owns the report yet, so it is destroyed here unsent.
        throw;
    } catch (const std::exception &error) {
        report->fail(error);
        throw;
    }
}

} // namespace Vantrel
