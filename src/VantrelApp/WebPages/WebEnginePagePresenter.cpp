#include "VantrelApp/WebPages/WebEnginePagePresenter.h"

#include "DeepLinks/DeepLinks.h"
#include "Logging/Log.h"

#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code, which the address sanitizer does not instrument, frees some objects
// through a pointer to a smaller base: reported as a mismatch of new and delete, it would end every
// program that shows a page. Other checks stay on; ASAN_OPTIONS can still turn this one back on.
extern "C" const char *__asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace VantrelApp {
namespace {

QString appScheme() {
    return DeepLinks::NewConversation().scheme();
}

// Makes the app's scheme a scheme the page's profile serves, so that a navigation to it reaches the
// page's navigation filter, which hands it to the app. Anything else of the scheme that reaches here
// (an image, a frame's script) is no navigation and fails.
class AppSchemeRefusal final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

} // namespace

void WebEnginePagePresenter::prepare() {
    QWebEngineUrlScheme scheme(appScheme().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
}

WebEnginePagePresenter::WebEnginePagePresenter(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {}

WebEnginePagePresenter::~WebEnginePagePresenter() {
    dismiss();
}

void WebEnginePagePresenter::present(const QUrl &url) {
    if (page_) {
        page_->setProperty("url", url);
        return;
    }
    QQuickItem *host = dependencies_.host ? dependencies_.host() : nullptr;
    QQmlEngine *engine = host ? qmlEngine(host) : nullptr;
    if (!engine) {
        Logging::Log::main().error(QStringLiteral("No window to show the web page in."));
        return;
    }
    QQmlComponent component(
        engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/VantrelWebPages/WebEnginePage.qml")));
    auto *page = component.isReady()
                     ? qobject_cast<QQuickItem *>(component.beginCreate(engine->rootContext()))
                     : nullptr;
    if (!page) {
        Logging::Log::main().error(QStringLiteral("The web page could not be made."), {},
                                   {{QStringLiteral("error"), component.errorString()}});
        return;
    }
    component.setInitialProperties(
        page, {{QStringLiteral("url"), url}, {QStringLiteral("presenter"), QVariant::fromValue(this)}});
    // Owned by what it covers, so that it goes with the window.
    page->setParent(host);
    page->setParentItem(host);
    component.completeCreate();
    // The handler goes with the page, and its profile with it.
    page->property("profile").value<QQuickWebEngineProfile *>()->installUrlSchemeHandler(
        appScheme().toLatin1(), new AppSchemeRefusal(page));
    page_ = page;
}

void WebEnginePagePresenter::dismiss() {
    // Later: the page may be inside one of its own handlers.
    if (page_)
        page_->deleteLater();
    page_ = nullptr;
}

bool WebEnginePagePresenter::admitsNavigation(const QUrl &url, bool mainFrame) {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return true;
    if (scheme == appScheme() && mainFrame) {
        // On a later turn: the app may close the page in answer, and the page is still deciding.
        QMetaObject::invokeMethod(
            this,
            [this, url] {
                if (dependencies_.openAppLink)
                    dependencies_.openAppLink(url);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void WebEnginePagePresenter::openNewWindow(const QUrl &url) {
    if (url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

void WebEnginePagePresenter::cancel() {
    dismiss();
}

} // namespace VantrelApp
