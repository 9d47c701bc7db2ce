// The screens that replace the app: default texts, which links show and how they read, the poem's
// limits, its width and scrolling, "Try Again" asking once, the navigation event on every show, and
// the service's links opened only over https (http only against an http backend), through the link
// policy.
#include "Vantrel/UI/Blocking/BlockingScreens.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>

using Vantrel::BlockingScreens;

namespace {

// One screen in a window of the given size.
struct Shown {
    // Members are destroyed in reverse order, so the screen goes first, then the window it sits
    // in, and last the engine that created it. Moving `engine` below the others would tear it down
    // under a live item.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> screen;

    // Loads the named QML file from the resources and always adds `screens` to the given
    // properties. On failure `screen` stays null and a warning is printed, which is why the tests
    // check `shown.screen` before reading items.
    Shown(BlockingScreens &screens, const QString &name, QVariantMap properties, QSize size = {390, 844}) {
        window.resize(size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/%1.qml").arg(name)));
        properties.insert(QStringLiteral("screens"), QVariant::fromValue(&screens));
        // Initial properties are set before the component completes, so its first bindings already
        // see `screens` and the row's values. The cast also gives null when creation failed.
        screen.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!screen)
            qWarning() << component.errorString();
        else {
            // This sets only the visual parent. Ownership stays with the `unique_ptr`.
            screen->setParentItem(window.contentItem());
            screen->setSize(size);
            // Laid out as shown.
            window.show();
            if (!QTest::qWaitForWindowExposed(&window))
                qWarning() << "the screen's window was not shown";
            // Item layouts are settled in the polish step, so sizes and positions read before it
            // could be stale. The width and scrolling checks depend on this wait.
            if (!QQuickTest::qWaitForPolish(&window))
                qWarning() << "the screen was not laid out";
        }
    }
    // Searches by `objectName` through all descendants and gives null when there is no match.
    // `text` uses the result unchecked, so it needs a name that exists, while `shows` counts a
    // missing item as not shown.
    QQuickItem *item(const char *name) const { return screen->findChild<QQuickItem *>(QLatin1String(name)); }
    QString text(const char *name) const { return item(name)->property("text").toString(); }
    bool shows(const char *name) const { return item(name) && item(name)->isVisible(); }
};

} // namespace

// One `BlockingScreens` serves every test and data row here. Its callbacks write into the two
// lists, which the tests then compare with what they expect.
class BlockingScreensTest : public QObject {
    Q_OBJECT

    QStringList tracked;
    // Like `tracked`, it is declared before `screens`, so the lists outlive the object whose
    // callbacks append to them.
    QList<QUrl> opened;
    // What the screens share with the app, the navigation events and the links recorded.
    BlockingScreens screens{
        [this](const Analytics::AnalyticsEvent &event, const auto &) { tracked << event.name(); },
        std::make_shared<TVKMarkdown::LinkPolicy>([this](const QUrl &url) {
            // Only records the URL, so following a link in a test launches nothing.
            opened << url;
            return true;
        })};

private slots:
    // The graphics API has to be chosen before the first `QQuickWindow` is created, hence once
    // ahead of all tests. The software renderer needs no GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() {
        // Runs before each test function and each data row. Without the clearing, exact
        // comparisons such as a single navigation event would also count what earlier rows
        // recorded.
        tracked.clear();
        opened.clear();
        // `serviceLinks` may leave an http origin behind, so every test starts again from the
        // https one.
        Vantrel::ServiceLinks::setBackendOrigin(QUrl(QStringLiteral("https://api.vantrel.example")));
    }

    void thePoemKeepsItsShape() {
        const QString poem = BlockingScreens::poem();
        // Fifteen parts mean fourteen line breaks. A trailing newline would add an empty sixteenth
        // part and fail.
        QCOMPARE(poem.split(QLatin1Char('\n')).size(), 15);
        // The limit counts UTF-8 bytes, not characters: the closing U+2B24 alone takes three.
        QVERIFY(poem.toUtf8().size() <= 275);
        QVERIFY(poem.startsWith(QStringLiteral("Vantrel, oh Vantrel\n")));
        QVERIFY(poem.endsWith(QStringLiteral("chat \u2B24")));
    }

    void outageScreen_data() {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("link"); // empty: no link shown
        const QUrl status(QStringLiteral("https://status.vantrel.example"));
        QTest::newRow("nothing given") << QVariantMap{} << "Vantrel is currently down." << QString();
        // A title alone must not bring up the link, since there would be nothing to open. The
        // reverse row, a URL without a title, falls back to a default title.
        QTest::newRow("title without a link")
            << QVariantMap{{"message", "Down for a bit."}, {"buttonTitle", "Status"}} << "Down for a bit."
            << QString();
        QTest::newRow("link without a title")
            << QVariantMap{{"buttonUrl", status}} << "Vantrel is currently down."
            << "Find out more";
        QTest::newRow("link and title")
            << QVariantMap{{"buttonUrl", status}, {"buttonTitle", "Status"}} << "Vantrel is currently down."
            << "Status";
    }
    void outageScreen() {
        QFETCH(QVariantMap, properties);
        QFETCH(QString, message);
        QFETCH(QString, link);
        Shown shown(screens, QStringLiteral("FailwhaleView"), properties);
        QVERIFY(shown.screen);
        QCOMPARE(shown.text("message"), message);
        // An empty `link` column means hidden, so visibility is compared first and the text is
        // read only when the link should show.
        QCOMPARE(shown.shows("link"), !link.isEmpty());
        if (!link.isEmpty())
            QCOMPARE(shown.text("link"), link);
        QCOMPARE(shown.text("tryAgain"), QStringLiteral("Try Again"));
        // The string form of `SIGNAL` is needed because the screen is known here only as a
        // `QQuickItem`, which has no C++ member named `retry` to point to.
        QSignalSpy retries(shown.screen.get(), SIGNAL(retry()));
        QVERIFY(QMetaObject::invokeMethod(shown.item("tryAgain"), "clicked"));
        QCOMPARE(retries.size(), 1);
        // Comparing the whole list shows that creating the screen recorded exactly one event and
        // that the click added none.
        QCOMPARE(tracked, QStringList{"iOS: Navigation: Failwhale"});
    }

    // Wide: the exchange stays 500 wide. Short: the poem scrolls, the message and buttons stay.
    void thePoemFitsTheWindow() {
        Shown wide(screens, QStringLiteral("FailwhaleView"), {}, {1000, 844});
        QCOMPARE(wide.item("poemColumn")->width(), 500.0);
        Shown shortWindow(screens, QStringLiteral("FailwhaleView"),
                          {{"buttonUrl", QUrl(QStringLiteral("https://status.vantrel.example"))}},
                          {390, 420});
        auto *poem = shortWindow.item("poem");
        const auto contentHeight = poem->property("contentHeight").toReal();
        // Content taller than the item's own height is what makes the poem scroll in the 420-high
        // window.
        QVERIFY2(contentHeight > poem->height(), qPrintable(QString::number(contentHeight)));
        const auto *tryAgain = shortWindow.item("tryAgain");
        const auto *link = shortWindow.item("link");
        // Positions are compared in scene coordinates because the items may have different
        // parents. From top to bottom, the button must end before the link starts, and the link
        // must end within the 420 pixels.
        QVERIFY(tryAgain->mapToScene({0, tryAgain->height()}).y() <= link->mapToScene({0, 0}).y());
        QVERIFY(link->mapToScene({0, link->height()}).y() <= 420);
        QVERIFY(shortWindow.item("message")->mapToScene({0, 0}).y() >= 0);
    }

    void sunsetScreen_data() {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("link");
        const QUrl download(QStringLiteral("https://vantrel.example/download"));
        QTest::newRow("no link, with a title") << QVariantMap{{"buttonTitle", "Update"}} << QString();
        QTest::newRow("link without a title") << QVariantMap{{"buttonUrl", download}} << "Continue";
        QTest::newRow("link and title")
            << QVariantMap{{"buttonUrl", download}, {"buttonTitle", "Update"}} << "Update";
    }
    void sunsetScreen() {
        QFETCH(QVariantMap, properties);
        QFETCH(QString, link);
        Shown shown(screens, QStringLiteral("SunsetView"), properties);
        QVERIFY(shown.screen);
        QCOMPARE(shown.text("heading"), QStringLiteral("This version of Vantrel has been sunset."));
        QVERIFY(shown.text("message").startsWith(
            QStringLiteral("Your version of Vantrel is no longer supported")));
        QCOMPARE(shown.shows("link"), !link.isEmpty());
        if (!link.isEmpty())
            QCOMPARE(shown.text("link"), link);
        QCOMPARE(tracked, QStringList{"iOS: Navigation: Sunset"});
    }

    void unsupportedCountryScreen() {
        // A new screen is built on each pass, so `tracked` must hold one event after the first and
        // two after the second. An event sent only on the first show would fail the second pass.
        for (int shownTimes = 1; shownTimes <= 2; ++shownTimes) {
            Shown shown(screens, QStringLiteral("UnsupportedCountryView"), {});
            QVERIFY(shown.screen);
            QCOMPARE(shown.text("link"), QStringLiteral("Read more"));
            QVERIFY(QMetaObject::invokeMethod(shown.item("link"), "clicked"));
            QCOMPARE(opened.last().path(), QStringLiteral("/docs/supported-countries"));
            QCOMPARE(opened.last().scheme(), QStringLiteral("https"));
            QCOMPARE(tracked.size(), shownTimes);
        }
        QCOMPARE(tracked.last(), QStringLiteral("iOS: Navigation: Unsupported Country"));
    }

    // The service's documents name the links; only the web's secure scheme opens them.
    void serviceLinks_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        const QString https = QStringLiteral("https://api.vantrel.example");
        const QString http = QStringLiteral("http://127.0.0.1:8080");
        QTest::newRow("https") << https << "https://status.vantrel.example/incident" << true;
        QTest::newRow("http against an https backend") << https << "http://status.vantrel.example" << false;
        // The same scheme is refused in the row above. Only the backend's own scheme differs, so
        // the rule depends on the configured origin.
        QTest::newRow("http against an http backend") << http << "http://127.0.0.1:8080/status" << true;
        QTest::newRow("local file") << https << "file:///home/user/.ssh/id_rsa" << false;
        QTest::newRow("script") << https << "javascript:alert(1)" << false;
        QTest::newRow("mail") << https << "mailto:help@vantrel.example" << false;
        QTest::newRow("the app's own scheme") << https << "vantrel://app/logout" << false;
        // The scheme is right but the host is empty, so checking the scheme alone would not pass
        // this row.
        QTest::newRow("https without a host") << https << "https:///path" << false;
        // An http backend admits http links as well, but no further schemes.
        QTest::newRow("other program") << http << "ssh://host.example" << false;
    }
    void serviceLinks() {
        QFETCH(QString, backend);
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // Replaces the https origin from `init` before the screen is created and the link clicked.
        Vantrel::ServiceLinks::setBackendOrigin(QUrl(backend));
        // As the outage screen's link is tapped.
        Shown shown(screens, QStringLiteral("FailwhaleView"),
                    {{"buttonUrl", QUrl(link)}, {"buttonTitle", "More"}});
        QVERIFY(QMetaObject::invokeMethod(shown.item("link"), "clicked"));
        // A refused link must leave the list empty, and an accepted one must arrive once and
        // unchanged, so one comparison covers both outcomes.
        QCOMPARE(opened, opens ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
    }
};

VANTREL_GUI_TEST_CLASS(BlockingScreensTest)
#include "BlockingScreensTest.moc"
