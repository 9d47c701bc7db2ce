#include "Vantrel/LoginPresenters.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <qcoro/qcoronetworkreply.h>

namespace Vantrel {

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)>;

ReplyPtr get(QNetworkAccessManager &network, const QUrl &url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(30'000);
    return ReplyPtr(network.get(request), [](QNetworkReply *reply) { reply->deleteLater(); });
}

} // namespace

BrowserLoginPresenter::BrowserLoginPresenter(std::function<bool(const QUrl &)> open, std::FILE *out,
                                             Platform::SyncPublished<QUrl> pageToOpen)
    : open_(open ? std::move(open) : [](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , out_(out)
    , pageToOpen_(std::move(pageToOpen)) {}

bool BrowserLoginPresenter::show(const QUrl &url, const char *what) const {
    if (open_(url))
        return true;
    std::fprintf(out_, "No browser opened. To %s, open this address in a browser:\n%s\n", what,
                 url.toEncoded().constData());
    std::fflush(out_);
    return false;
}

QCoro::Task<void> BrowserLoginPresenter::presentLogin(QUrl url, std::stop_token stop) {
    if (!show(url, "sign in"))
        pageToOpen_.set(url);
    // Only while this login waits on it: a login given up for another ends after that one began.
    const auto forget = qScopeGuard([pageToOpen = pageToOpen_, url]() mutable {
        if (pageToOpen.get() == url)
            pageToOpen.set(QUrl());
    });
    // The browser tells us nothing: the page is needed until the login ends on its callback or the
    // login screen gives it up, either of which stops it.
    co_await Platform::Wakeup::make()->wait(std::move(stop));
}

QCoro::Task<void> BrowserLoginPresenter::openLogout(QUrl url) {
    show(url, "sign out of the service");
    co_return;
}

QCoro::Task<void> HeadlessLoginPresenter::presentLogin(QUrl url, std::stop_token stop) {
    QNetworkAccessManager network;
    ReplyPtr page = get(network, url);
    co_await page.get();
    const QUrl callback = page->header(QNetworkRequest::LocationHeader).toUrl();
    // A page that asks the user something cannot be answered without a browser: given up.
    if (page->error() != QNetworkReply::NoError || !callback.isValid())
        co_return;
    ReplyPtr answer = get(network, url.resolved(callback));
    co_await answer.get();
    if (answer->error() != QNetworkReply::NoError)
        co_return;
    co_await Platform::Wakeup::make()->wait(std::move(stop));
}

QCoro::Task<void> HeadlessLoginPresenter::openLogout(QUrl url) {
    QNetworkAccessManager network;
    ReplyPtr page = get(network, url);
    co_await page.get();
}

} // namespace Vantrel
