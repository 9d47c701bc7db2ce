// The plug-in screens against the emulator: every logo the image host offers shows as its picture or
// as the placeholder, as the logo rules say, fetched without credentials and once per address; a
// logo view that goes while its logo loads is left alone; and the store installs a plug-in for real,
// keeps the ones that need a login away from the backend, and recovers from a failed install.
#include "API/EmulatorClient.h"
#include "Emulator/LogoImages.h"
#include "Support/Await.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Main/LoggedInScreens.h"
#include "Vantrel/UI/MessageRows/RemoteIconView.h"
#include "Vantrel/UI/Plugins/PluginStoreViewModel.h"

#include <QTest>

using Status = Vantrel::RemoteIconView::Status;

namespace {

// The install test reads this entry straight out of the listing, so the emulator's plug-in list
// has to hold it under exactly this id.
const QString weather = QStringLiteral("plugin-0c1b8a4e-1d2f-4a5b-9c3d-7e6f5a4b3c21");
const QString recipes = QStringLiteral("plugin-1d2c9b5f-2e3a-4b6c-8d4e-8f7a6b5c4d32");

// Hands back a copy taken at the moment of the call, so the tests ask again after each change and
// don't keep a result. An id that is not listed gives nullopt; the callers dereference without a
// check and therefore wait for the list to fill first.
std::optional<Tarvik::Plugin> listed(Vantrel::PluginStoreViewModel &store, const QString &id) {
    for (const Tarvik::Plugin &plugin : store.plugins()->plugins())
        if (plugin.id == id)
            return plugin;
    return std::nullopt;
}

} // namespace

// Qt Test runs init and cleanup around each test and each data row, so each starts its own
// emulator run. The tests rely on that: they compare absolute request counts, not differences.
class PluginsEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator;

    // The address is built from the origin of the running server, so it can only be asked for
    // between init and cleanup.
    QUrl image(const QString &name) const {
        return Emulator::LogoImages::url(emulator.server->origin(), name);
    }

private slots:
    void init() { emulator.start(); }
    void cleanup() { emulator.stop(); }

    void eachLogoOfTheImageHost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Status>("status");
        QTest::newRow("PNG") << "weather.png" << Status::Loaded;
        QTest::newRow("broken PNG") << "broken.png" << Status::Failed;
        QTest::newRow("SVG") << "recipes.svg" << Status::Loaded;
        QTest::newRow("SVG with a query") << "notes.svg?v=2" << Status::Loaded;
        QTest::newRow("upper-case extension, taken as raster") << "quantum.SVG" << Status::Failed;
        QTest::newRow("404 page at an SVG path") << "missing.svg" << Status::Failed;
        QTest::newRow("HTML answered at an SVG path") << "page.svg" << Status::Failed;
        QTest::newRow("oversized SVG") << "oversized.svg" << Status::Failed;
        QTest::newRow("SVG naming a local file") << "external.svg" << Status::Failed;
        QTest::newRow("slow SVG") << "slow.svg" << Status::Loaded;
    }
    // Runs one logo through a loader and a view of its own, then checks three things: the final
    // status, the size of a drawn vector picture, and what the server saw of the request.
    void eachLogoOfTheImageHost() {
        QFETCH(QString, name);
        QFETCH(Status, status);
        // This answer has to be in place before setUrl below, since the page.svg row depends on
        // it.
        emulator.server->updateKnobs([](Emulator::Knobs &knobs) {
            knobs.images.insert(QStringLiteral("page.svg"),
                                {"<html><body>Welcome</body></html>", "text/html", {}, 0});
        });
        TVKMarkdown::ImageLoader loader;
        Vantrel::RemoteIconView view;
        view.setLoader(&loader);
        view.setLogoSize(52);
        view.setUrl(image(name));
        // Read with no event loop run in between, so setUrl itself has to turn the status to
        // Loading; otherwise the wait below could end before the load began.
        QCOMPARE(view.status(), Status::Loading);
        // Waits for the end of loading and not for the expected status: a wrong outcome then fails
        // at once in the next comparison, with both values printed, and not by a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(view.status() != Status::Loading, TestSupport::eventWaitMs);
        QCOMPARE(view.status(), status);
        // The match is case-sensitive and looks anywhere in the name, so "notes.svg?v=2" is
        // included. A vector logo is drawn in device pixels: at a ratio of 2, a logo size of 52
        // gives a picture of 104 by 104.
        if (status == Status::Loaded && name.contains(u".svg"))
            QCOMPARE(view.image().size(), QSize(52, 52) * qApp->devicePixelRatio());

        const auto requests = emulator.server->requests(QStringLiteral("image"));
        // This holds for the failing rows too: a broken or refused logo is not asked for a second
        // time.
        QCOMPARE(requests.size(), 1);
        for (const auto &request : requests) {
            QVERIFY(request.header("Authorization").isEmpty());
            QVERIFY(request.header("Cookie").isEmpty());
        }
    }

    void aVectorLogoIsFetchedAndDrawnOncePerSize() {
        TVKMarkdown::ImageLoader loader;
        // Declared after the loader and so destroyed before it; the views hold a plain pointer to
        // the loader.
        std::vector<std::unique_ptr<Vantrel::RemoteIconView>> views;
        // All three views ask before the event loop runs again, so their requests overlap and the
        // loader has to join them into one.
        for (int i = 0; i < 3; ++i) {
            views.push_back(std::make_unique<Vantrel::RemoteIconView>());
            views.back()->setLoader(&loader);
            views.back()->setLogoSize(52);
            views.back()->setUrl(image(QStringLiteral("recipes.svg")));
        }
        for (const auto &view : views)
            QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Loaded, TestSupport::eventWaitMs);
        // A row that comes back (a new view) takes the drawn logo from the cache.
        Vantrel::RemoteIconView again;
        again.setLoader(&loader);
        again.setLogoSize(52);
        again.setUrl(image(QStringLiteral("recipes.svg")));
        QTRY_COMPARE_WITH_TIMEOUT(again.status(), Status::Loaded, TestSupport::eventWaitMs);
        // Four views asked for the same address at the same size: three together, one after the
        // logo was drawn. The total is still one request.
        QCOMPARE(emulator.server->requests(QStringLiteral("image")).size(), 1);
    }

    void aViewGoneWhileItsLogoLoadsIsLeftAlone() {
        TVKMarkdown::ImageLoader loader;
        auto view = std::make_unique<Vantrel::RemoteIconView>();
        view->setLoader(&loader);
        view->setLogoSize(52);
        view->setUrl(image(QStringLiteral("slow.svg")));
        // The server must have seen the request before the view goes; otherwise the view would be
        // destroyed before its load was under way, which is another case.
        QTRY_COMPARE_WITH_TIMEOUT(emulator.server->requests(QStringLiteral("image")).size(), 1,
                                  TestSupport::eventWaitMs);
        view.reset();
        // The logo arrives and is drawn for the cache, with no view to hand it to.
        QTRY_COMPARE_WITH_TIMEOUT(loader.cachedCount(), 1, TestSupport::eventWaitMs);
    }

    void theStoreInstallsAndKeepsLoginPluginsAway() {
        auto api = std::shared_ptr<API::API>(emulator.client());
        auto models = std::make_shared<Tarvik::ModelsProvider>(api);
        auto manager = std::make_shared<Tarvik::PluginManager>(api, models, nullptr);
        auto logger = std::make_shared<TestSupport::RecordingLogger>();
        // The store made as the app makes it, over the manager of the emulator's client.
        Platform::Container container;
        // The registrations come first, the overrides replace some of them, and resolve comes
        // last, so that the store is built over this manager, log and link policy.
        Vantrel::registerLoggedInScreens(container);
        container.override(Tarvik::pluginServiceKey, manager);
        container.override(Vantrel::logKey, std::make_shared<Logging::Log>(logger));
        container.override(Vantrel::webInterfaceKey,
                           std::make_shared<QUrl>(QStringLiteral("https://web.example/")));
        container.override(Vantrel::linkPolicyKey,
                           std::make_shared<TVKMarkdown::LinkPolicy>([](const QUrl &) { return false; }));
        const std::unique_ptr<Vantrel::PluginStoreViewModel> made(
            (*container.resolve(Vantrel::pluginStoreFactoryKey))(nullptr));
        Vantrel::PluginStoreViewModel &store = *made;

        store.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!store.loads()->isRefreshing(), TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(store.plugins()->rowCount(), 5, TestSupport::eventWaitMs);

        store.requestInstall(weather);
        // The id is marked as updating within requestInstall, before any answer can arrive. The
        // end of the update and the installed flag are then awaited one by one, so the test
        // assumes no order between them.
        QCOMPARE(store.updatingPluginIDs(), QSet<QString>{weather});
        QTRY_VERIFY_WITH_TIMEOUT(store.updatingPluginIDs().isEmpty(), TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(listed(store, weather)->isInstalled, TestSupport::eventWaitMs);

        // A plug-in that needs the user's login: the alert, and no request.
        store.requestInstall(recipes);
        QVERIFY(store.showsAuthRequiredAlert());
        // The one request counted is the install of the first plug-in; the second plug-in added
        // none.
        QCOMPARE(emulator.server->requests(QStringLiteral("pluginSettings")).size(), 1);

        // A failed uninstall leaves the plug-in installed and its button usable again.
        Emulator::Fault refused;
        refused.status = 500;
        // Only the next settings request is refused, so the fault hits the uninstall and then
        // wears off.
        refused.times = 1;
        emulator.server->setFault(QStringLiteral("pluginSettings"), refused);
        store.uninstall(weather);
        QTRY_VERIFY_WITH_TIMEOUT(store.updatingPluginIDs().isEmpty(), TestSupport::eventWaitMs);
        QVERIFY(listed(store, weather)->isInstalled);
        // The whole log is compared: the failed uninstall wrote its one line, and the install and
        // the login alert before it wrote nothing.
        QCOMPARE(logger->lines(), QStringList{"error: Unable to uninstall plugin"});
        manager->shutdown();
    }
};

VANTREL_GUI_TEST_CLASS(PluginsEmulatorTest)
#include "PluginsEmulatorTest.moc"
