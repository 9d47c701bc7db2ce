#pragma once
// A request maker for the backend client that keeps every request it is given and answers from what
// the test set up, first that applies: the scripted answers in order, then the routes by the end of
// the request's path, then the answer for anything else. Without one of those a request is a fault of
// the test (std::logic_error).
//
// Requests may also be held until the test answers them, in any order, so that overlapping calls
// really overlap. A held request whose caller stops waiting ends with CancelledError.
#include "API/RequestMakerType.h"
#include "Platform/Async/Wakeup.h"

#include <QNetworkCookieJar>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace TestSupport {

class FakeRequestMaker final : public API::RequestMakerType {
public:
    // A response, or what the request throws.
    using Answer = std::variant<API::Response, std::exception_ptr>;
    using Route = std::function<Answer(const API::Request &)>;

    struct Held {
        API::Request request;
        std::shared_ptr<Platform::Wakeup> wakeup = Platform::Wakeup::make();
        // Set by answerHeld(); a request let go by releaseHeld() takes the answer it would have had.
        std::optional<Answer> answer;
    };

    // Every request, in the order they came.
    QList<API::Request> requests;
    std::deque<Answer> answers;
    QList<std::pair<QString, Route>> routes;
    std::optional<Answer> otherwise;
    // The held requests in the order they came, answered ones included.
    QList<std::shared_ptr<Held>> held;
    // Held requests ended by their caller's stop.
    int stoppedHeld = 0;
    QNetworkCookieJar jar;
    bool hasCookieStorage = true;

    static API::Response response(int status, QByteArray body = {}, API::HeaderList headers = {}) {
        return API::Response{status, std::move(headers), std::move(body)};
    }

    // Scripts the answer to the next request not answered yet.
    void answer(int status, QByteArray body = {}, API::HeaderList headers = {}) {
        answers.push_back(response(status, std::move(body), std::move(headers)));
    }
    template <typename E>
    void fail(E error) {
        answers.push_back(std::make_exception_ptr(std::move(error)));
    }

    // Answers every request whose path ends with pathEnd and no earlier route took; a route for the
    // same end replaces the one before in its place.
    void route(const QString &pathEnd, Route answering) {
        for (auto &[end, existing] : routes) {
            if (end == pathEnd) {
                existing = std::move(answering);
                return;
            }
        }
        routes.append({pathEnd, std::move(answering)});
    }
    void route(const QString &pathEnd, QByteArray body, int status = 200) {
        route(pathEnd, [answer = response(status, std::move(body))](const API::Request &) -> Answer {
            return answer;
        });
    }

    // From now on, requests whose path ends with pathEnd (every request when it is empty) wait until
    // answerHeld() or releaseHeld().
    void holdRequestsTo(const QString &pathEnd = {}) { holdPathEnd_ = pathEnd; }
    void answerHeld(qsizetype index, QByteArray body, int status = 200) {
        held[index]->answer = response(status, std::move(body));
        held[index]->wakeup->wake();
    }
    // Lets every held request go with the answer it would have had, and holds no more.
    void releaseHeld() {
        holdPathEnd_.reset();
        for (const auto &entry : std::as_const(held))
            entry->wakeup->wake();
    }

    QList<API::Request> requestsTo(const QString &pathEnd) const {
        QList<API::Request> out;
        for (const auto &request : requests) {
            if (request.url.path().endsWith(pathEnd))
                out.append(request);
        }
        return out;
    }

    QCoro::Task<API::Response> makeDataRequest(API::Request request, std::stop_token stop) override {
        requests.append(request);
        std::optional<Answer> answer;
        if (holdPathEnd_ && request.url.path().endsWith(*holdPathEnd_)) {
            auto entry = std::make_shared<Held>();
            entry->request = request;
            held.append(entry);
            try {
                co_await entry->wakeup->wait(stop);
            } catch (const Platform::CancelledError &) {
                ++stoppedHeld;
                throw;
            }
            answer = std::move(entry->answer);
        }
        if (!answer)
            answer = scripted(request);
        if (auto *error = std::get_if<std::exception_ptr>(&*answer))
            std::rethrow_exception(*error);
        co_return std::get<API::Response>(std::move(*answer));
    }
    QNetworkCookieJar *cookieStorage() const override {
        return hasCookieStorage ? const_cast<QNetworkCookieJar *>(&jar) : nullptr;
    }

private:
    std::optional<QString> holdPathEnd_;

    Answer scripted(const API::Request &request) {
        if (!answers.empty()) {
            auto next = std::move(answers.front());
            answers.pop_front();
            return next;
        }
        for (const auto &[pathEnd, answering] : std::as_const(routes)) {
            if (request.url.path().endsWith(pathEnd))
                return answering(request);
        }
        if (otherwise)
            return *otherwise;
        throw std::logic_error("no scripted answer");
    }
};

} // namespace TestSupport
