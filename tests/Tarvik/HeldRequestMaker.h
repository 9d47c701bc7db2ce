#pragma once
// A transport whose requests wait until the test answers them, in any order, so that overlapping
// calls really overlap. A request whose caller stops waiting ends with CancelledError.
#include "API/RequestMakerType.h"
#include "Platform/Async/Wakeup.h"

#include <QList>

#include <memory>

namespace TarvikTest {

class HeldRequestMaker final : public API::RequestMakerType {
public:
    struct Held {
        API::Request request;
        std::shared_ptr<Platform::Wakeup> wakeup = Platform::Wakeup::make();
        API::Response response;
    };
    QList<std::shared_ptr<Held>> held;

    QCoro::Task<API::Response> makeDataRequest(API::Request request, std::stop_token stop) override {
        auto entry = std::make_shared<Held>();
        entry->request = std::move(request);
        held.append(entry);
        co_await entry->wakeup->wait(stop);
        co_return API::Response(entry->response);
    }
    QNetworkCookieJar *cookieStorage() const override { return nullptr; }

    void answer(qsizetype index, const QByteArray &body, int status = 200) {
        held[index]->response = API::Response{status, {}, body};
        held[index]->wakeup->wake();
    }
};

} // namespace TarvikTest
