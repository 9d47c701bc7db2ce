#pragma once
// Small adapters by which the app shell joins modules that do not know each other: the backend
// client takes its tokens from the sign-in session, the remote switches their account check from the
// backend client, and every request of the backend client, ordinary or streamed, is reported to
// real-user monitoring.
#include "API/API.h"
#include "API/RequestMakerType.h"
#include "API/StreamOpenerType.h"
#include "API/TokenProvider.h"
#include "Auth/Auth.h"
#include "Flagpole/AccountStatusFetcher.h"
#include "Platform/Async/Clock.h"
#include "Platform/Monitoring/RumMonitor.h"

#include <functional>
#include <memory>

namespace Vantrel {

// The backend client's tokens: the session's token(), its errors unchanged.
class AuthTokenProvider final : public API::TokenProvider {
public:
    explicit AuthTokenProvider(std::shared_ptr<Auth::Auth> auth);
    QCoro::Task<QString> token() override;

private:
    std::shared_ptr<Auth::Auth> auth_;
};

// The remote switches' account check: the backend client's accountStatus(), each account's
// features given back as they travel on the wire.
class APIAccountStatusFetcher final : public Flagpole::AccountStatusFetcher {
public:
    explicit APIAccountStatusFetcher(std::shared_ptr<API::API> api);
    QCoro::Task<Flagpole::AccountStatusFeatures> accountStatus() override;

private:
    std::shared_ptr<API::API> api_;
};

// Reports each finished request of inner as a resource to the process's real-user monitor (which
// keeps neither query nor fragment), with its status or its failure.
class MonitoredRequestMaker final : public API::RequestMakerType {
public:
    MonitoredRequestMaker(std::shared_ptr<API::RequestMakerType> inner,
                          std::shared_ptr<Platform::Clock> clock,
                          std::function<std::shared_ptr<Platform::Monitoring::RumMonitor>()> monitor =
                              &Platform::Monitoring::globalRum);
    QCoro::Task<API::Response> makeDataRequest(API::Request request, std::stop_token stop = {}) override;
    QNetworkCookieJar *cookieStorage() const override { return inner_->cookieStorage(); }

private:
    static QCoro::Task<API::Response> run(std::shared_ptr<API::RequestMakerType> inner,
                                          std::shared_ptr<Platform::Clock> clock,
                                          std::shared_ptr<Platform::Monitoring::RumMonitor> monitor,
                                          API::Request request, std::stop_token stop);

    std::shared_ptr<API::RequestMakerType> inner_;
    std::shared_ptr<Platform::Clock> clock_;
    std::function<std::shared_ptr<Platform::Monitoring::RumMonitor>()> monitor_;
};

// Reports each streamed request of inner the same way, once its body is done: read to its end (the
// duration runs until then), failed (a failure before the head has no status), or let go unread by
// its reader (a refused reply read only up to the reader's limit). A cancel is not reported, as
// for the ordinary requests. The body's bytes and its pace pass through untouched.
class MonitoredStreamOpener final : public API::StreamOpenerType {
public:
    MonitoredStreamOpener(std::shared_ptr<API::StreamOpenerType> inner,
                          std::shared_ptr<Platform::Clock> clock,
                          std::function<std::shared_ptr<Platform::Monitoring::RumMonitor>()> monitor =
                              &Platform::Monitoring::globalRum);
    QCoro::Task<API::StreamedResponse> open(API::Request request, std::stop_token stop = {}) override;

private:
    static QCoro::Task<API::StreamedResponse> run(std::shared_ptr<API::StreamOpenerType> inner,
                                                  std::shared_ptr<Platform::Clock> clock,
                                                  std::shared_ptr<Platform::Monitoring::RumMonitor> monitor,
                                                  API::Request request, std::stop_token stop);

    std::shared_ptr<API::StreamOpenerType> inner_;
    std::shared_ptr<Platform::Clock> clock_;
    std::function<std::shared_ptr<Platform::Monitoring::RumMonitor>()> monitor_;
};

} // namespace Vantrel
