// The in-app browser in a real web engine, offscreen, over the emulator's onboarding pages: the app's
// links (sign out, and the sign-up form's redirect back to the app) are taken out of the page and
// handed to the app, never to the desktop; a frame and an image of the app's scheme, a local file, a
// script, another app's scheme, an http popup and a download lead nowhere; an https popup goes to the
// desktop's browser; Cancel closes the page. The engine must be set up before the application object, so this
// program has a main of its own.
#include "VantrelApp/WebPages/WebEnginePagePresenter.h"
#include "Emulator/Server.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

Q_IMPORT_QML_PLUGIN(StyleguidePlugin)
Q_IMPORT_QML_PLUGIN(VantrelWebPagesPlugin)

// What reaches the desktop's URL handlers.
class DesktopUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class WebEnginePagePresenterTest : public QObject {
    Q_OBJECT

    static inline const QStringList desktopSchemes{QStringLiteral("https"), QStringLiteral("http"),
                                                   QStringLiteral("file"), QStringLiteral("vantrel"),
                                                   QStringLiteral("othercorp-app")};

    Emulator::Server server;
    QQmlEngine engine;
    QQuickWindow window;
    DesktopUrls desktop;
    QList<QUrl> appLinks;
    std::unique_ptr<VantrelApp::WebEnginePagePresenter> pages;

    QQuickItem *find(const char *name) const {
        return window.contentItem()->findChild<QQuickItem *>(QLatin1String(name));
    }
    QUrl shownUrl() const { return find("webView")->property("url").toUrl(); }
    QString title() const {
        QQuickItem *view = find("webView");
        return view ? view->property("title").toString() : QString();
    }
    // Follows the link of that id as a script of the page would: no mouse event reaches the engine's
    // view without a real display. The app itself gives pages no script bridge.
    void follow(const QString &id) {
        QVERIFY(QMetaObject::invokeMethod(
            find("webView"), "runJavaScript",
            Q_ARG(QString, QStringLiteral("document.getElementById('%1').click()").arg(id))));
    }

private slots:
    void initTestCase() {
        QVERIFY(server.isListening());
        server.updateKnobs([](Emulator::Knobs &knobs) { knobs.identity.includeUserIdClaim = false; });
        for (const QString &scheme : desktopSchemes)
            QDesktopServices::setUrlHandler(scheme, &desktop, "open");
        window.resize(390, 700);
        QQmlEngine::setContextForObject(window.contentItem(), engine.rootContext());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        pages = std::make_unique<VantrelApp::WebEnginePagePresenter>(
            VantrelApp::WebEnginePagePresenter::Dependencies{
                .host = [this] { return window.contentItem(); },
                .openAppLink = [this](const QUrl &url) { appLinks.append(url); },
            });
    }
    void cleanupTestCase() {
        pages.reset();
        for (const QString &scheme : desktopSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        TestSupport::drainEvents();
    }

    void theAppsLinksReachTheAppAndHostileLinksLeadNowhere() {
        const QUrl signUp(server.origin().toString() + QStringLiteral("/signup_ext?app=ioschat"));
        pages->present(signUp);
        QVERIFY(pages->isPresented());
        // The engine starts its processes with the first page: about 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(title() == QLatin1String("Finish signing up"), TestSupport::eventWaitMs);

        // The page's frame and image of the app's scheme came with it, and reached nothing.
        QVERIFY(appLinks.isEmpty());
        follow(QStringLiteral("signOut"));
        QTRY_COMPARE_WITH_TIMEOUT(appLinks, QList<QUrl>{QUrl(QStringLiteral("vantrel://app/logout"))},
                                  TestSupport::eventWaitMs);

        follow(QStringLiteral("download"));
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(QStringLiteral("signUpDownload")).size(), 1,
                                  TestSupport::eventWaitMs);
        for (const char *id : {"localFile", "script", "otherScheme", "httpPopup", "httpsPopup"})
            follow(QLatin1String(id));
        // The https popup comes last: once it has reached the desktop, the others were decided.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.opened,
                                  QList<QUrl>{QUrl(QStringLiteral("https://example.org/terms"))},
                                  TestSupport::eventWaitMs);

        // The form assigns the user and sends the browser back to the app.
        follow(QStringLiteral("create"));
        QTRY_COMPARE_WITH_TIMEOUT(appLinks.size(), 2, TestSupport::eventWaitMs);
        QCOMPARE(appLinks.last(), QUrl(QStringLiteral("vantrel://app/ext_callback")));
        QVERIFY(server.knobs().identity.includeUserIdClaim);

        QCOMPARE(shownUrl(), signUp);
        QCOMPARE(title(), QStringLiteral("Finish signing up"));
        QCOMPARE(desktop.opened.size(), 1);
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QVERIFY(QDir(downloads).entryList(QDir::Files).isEmpty());

        QVERIFY(QMetaObject::invokeMethod(find("cancelPage"), "clicked"));
        QVERIFY(!pages->isPresented());
        QTRY_VERIFY_WITH_TIMEOUT(!find("webView"), TestSupport::eventWaitMs);
    }
};

int main(int argc, char **argv) {
    TestSupport::prepareEnvironment();
    // The engine's sandbox refuses to start as root, as CI runs; the pages are the emulator's.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    VantrelApp::WebEnginePagePresenter::prepare();
    // Drawn in software, the page needs no display and no OpenGL driver (whose leaks at exit would fail
    // the leak check); what is tested is what the page may load, not how it looks.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestSupport::prepareApplication();
    int status = 0;
    {
        WebEnginePagePresenterTest test;
        status = QTest::qExec(&test, argc, argv);
    }
    TestSupport::drainEvents();
    return status;
}

#include "WebEnginePagePresenterTest.moc"
