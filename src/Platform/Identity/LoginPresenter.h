#pragma once
// Shows the identity service's pages to the user. The app's presenter opens them in the system
// browser (the login screen shows a "continue in your browser" state with a way to give up); tests
// follow the service's redirects with a network client instead. Main thread.
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <stop_token>

namespace Platform {

class LoginPresenter {
public:
    virtual ~LoginPresenter() = default;

    // Shows the login page at url. Ends normally when the user gives up on the login; ends with
    // CancelledError once stop is requested (the login finished on the callback and the page is no
    // longer needed); any other exception means the page could not be shown.
    virtual QCoro::Task<void> presentLogin(QUrl url, std::stop_token stop) = 0;
    // Opens the logout page, which ends the service's own session; ends once it is handed over.
    // Throws when it could not be opened.
    virtual QCoro::Task<void> openLogout(QUrl url) = 0;
};

} // namespace Platform
