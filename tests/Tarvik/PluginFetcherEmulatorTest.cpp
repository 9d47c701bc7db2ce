// The emulated backend's plug-in store paged through the real client: page after page until the
// store is exhausted, then a refresh back to the first page.
#include "API/EmulatorClient.h"
#include "Support/TestMain.h"
#include "Tarvik/PluginFetcher.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

class PluginFetcherEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;

private slots:
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void theStoreIsPagedToItsEnd() {
        PluginFetcher store(emulator_.client(), PluginFetcher::Filter{false}, 2);
        QCOMPARE(awaitTask(store.refresh()).size(), 2);
        QVERIFY(store.hasMoreItems());
        QCOMPARE(awaitTask(store.fetchMoreItems()).size(), 4);
        QCOMPARE(awaitTask(store.fetchMoreItems()).size(), 5);
        QVERIFY(!store.hasMoreItems());
        QCOMPARE(store.plugins().first().auth, Plugin::Auth::none);
        QCOMPARE(store.plugins()[3].auth, Plugin::Auth::userHTTP);
        const auto pages = emulator_.server->requests(QStringLiteral("plugins"));
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages.last().query, QStringLiteral("offset=4&limit=2&statuses=approved"));

        QCOMPARE(awaitTask(store.refresh()).size(), 2);
        QCOMPARE(store.plugins().size(), 2);
    }
};

VANTREL_TEST_CLASS(PluginFetcherEmulatorTest)
#include "PluginFetcherEmulatorTest.moc"
