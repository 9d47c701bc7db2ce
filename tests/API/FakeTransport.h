#pragma once
// Test doubles of what the backend client stands on: a token source and a request maker that keep
// what they were asked and answer from a script.
#include "API/RequestMakerType.h"
#include "API/TokenProvider.h"

#include <QNetworkCookieJar>

#include <deque>
#include <variant>

namespace APITestSupport {

class FakeTokenProvider final : public API::TokenProvider {
public:
    QString value = QStringLiteral("token-1");
    std::exception_ptr failure;
    int calls = 0;

    QCoro::Task<QString> token() override {
        ++calls;
        if (failure)
            std::rethrow_exception(failure);
        // A copy: QCoro moves from whatever co_return names, members included.
        co_return QString(value);
    }
};

class FakeRequestMaker final : public API::RequestMakerType {
public:
    QList<API::Request> requests;
    std::deque<std::variant<API::Response, std::exception_ptr>> answers;
    QNetworkCookieJar jar;
    bool hasCookieStorage = true;

    void answer(int status, QByteArray body = {}, API::HeaderList headers = {}) {
        answers.push_back(API::Response{status, std::move(headers), std::move(body)});
    }
    template <typename E>
    void fail(E error) {
        answers.push_back(std::make_exception_ptr(std::move(error)));
    }

    QCoro::Task<API::Response> makeDataRequest(API::Request request, std::stop_token) override {
        requests.append(request);
        if (answers.empty())
            throw std::logic_error("no scripted answer");
        auto next = std::move(answers.front());
        answers.pop_front();
        if (auto *error = std::get_if<std::exception_ptr>(&next))
            std::rethrow_exception(*error);
        co_return std::get<API::Response>(std::move(next));
    }
    QNetworkCookieJar *cookieStorage() const override {
        return hasCookieStorage ? const_cast<QNetworkCookieJar *>(&jar) : nullptr;
    }
};

} // namespace APITestSupport
