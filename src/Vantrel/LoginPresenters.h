#pragma once
// Where the identity service's pages are shown. The desktop's browser by default: the login page
// opens there and the login ends on our loopback callback; when no browser opens, the address is
// printed and published, while the login waits, so that the user can open it by hand (the login
// screen shows it). The headless presenter plays the browser itself: it
// loads the login page and follows its redirect to the callback, which signs in at once wherever the
// service does not ask the user anything (the local emulator). Main thread.
#include "Platform/Async/Wakeup.h"
#include "Platform/Identity/LoginPresenter.h"
#include "Platform/Reactive/SyncPublished.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace Vantrel {

class BrowserLoginPresenter final : public Platform::LoginPresenter {
public:
    // open: the desktop's URL handler (QDesktopServices::openUrl); out: where the address is printed;
    // pageToOpen: set to the login page's address while a login waits on a page no browser showed,
    // empty otherwise.
    explicit BrowserLoginPresenter(std::function<bool(const QUrl &)> open = {}, std::FILE *out = stdout,
                                   Platform::SyncPublished<QUrl> pageToOpen = {});

    QCoro::Task<void> presentLogin(QUrl url, std::stop_token stop) override;
    QCoro::Task<void> openLogout(QUrl url) override;

private:
    // False when no browser showed the page and its address was printed instead.
    bool show(const QUrl &url, const char *what) const;

    std::function<bool(const QUrl &)> open_;
    std::FILE *out_;
    Platform::SyncPublished<QUrl> pageToOpen_;
};

class HeadlessLoginPresenter final : public Platform::LoginPresenter {
public:
    QCoro::Task<void> presentLogin(QUrl url, std::stop_token stop) override;
    QCoro::Task<void> openLogout(QUrl url) override;
};

} // namespace Vantrel
