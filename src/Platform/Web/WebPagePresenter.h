#pragma once
// Shows one web page of the service in a full-window page over the app, with a Cancel button that
// closes it. The app's presenter is a restricted in-app browser; tests use a fake that records.
// Main thread.
#include <QUrl>

namespace Platform {

class WebPagePresenter {
public:
    virtual ~WebPagePresenter() = default;

    // Shows the page at url, replacing one that is shown.
    virtual void present(const QUrl &url) = 0;
    // Closes the page if one is shown.
    virtual void dismiss() = 0;
    // Whether a page is shown now (false again once the user cancelled it).
    virtual bool isPresented() const = 0;
};

} // namespace Platform
