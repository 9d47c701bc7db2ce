#pragma once
// The app's in-app browser: one page of the service over the whole window, with Cancel, in a web
// engine kept on a short leash. Inside it only http and https load; a navigation to the app's own
// scheme is taken out of the page and handed to the app, never to the desktop; other schemes,
// downloads, permission requests and pages with certificate errors are refused; a new window opens in
// the desktop's browser, and only for https. The page has no bridge to the app, and each page gets an
// off-the-record profile of its own, so nothing it stored outlives it: the page closes at sign-out and
// takes its cookies with it. Main thread.
#include "Platform/Web/WebPagePresenter.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace VantrelApp {

class WebEnginePagePresenter final : public QObject, public Platform::WebPagePresenter {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")

public:
    struct Dependencies {
        // What the page covers (the window's content item), asked for each time a page is made.
        std::function<QQuickItem *()> host;
        // A navigation of the page to a link of the app's scheme (the app's link router).
        std::function<void(const QUrl &)> openAppLink;
    };

    // Before the application object exists: the engine's set-up, with the app's scheme made known to
    // it (the engine hands a navigation to a scheme it does not know to no filter of the page).
    static void prepare();

    explicit WebEnginePagePresenter(Dependencies dependencies, QObject *parent = nullptr);
    ~WebEnginePagePresenter() override;

    void present(const QUrl &url) override;
    void dismiss() override;
    bool isPresented() const override { return !page_.isNull(); }

    // The page asks before each navigation: whether url may load in it. A navigation of the whole
    // page to the app's scheme goes to the app instead, on a later turn.
    Q_INVOKABLE bool admitsNavigation(const QUrl &url, bool mainFrame);
    // The page asked for a new window.
    Q_INVOKABLE void openNewWindow(const QUrl &url);
    // Cancel.
    Q_INVOKABLE void cancel();

private:
    Dependencies dependencies_;
    QPointer<QQuickItem> page_;
};

} // namespace VantrelApp
