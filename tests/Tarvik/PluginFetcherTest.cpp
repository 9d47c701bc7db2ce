// Paging a plug-in list: the requests sent, what each page does to the list and to hasMoreItems, and
// how a refresh and a fetch-more that overlap settle. Requests are held until the test answers them,
// so overlapping calls really overlap.
#include "Tarvik/PluginFetcher.h"
#include "PluginIds.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QTest>
#include <QUrlQuery>

using namespace Tarvik;
using TestSupport::awaitTask;

using TarvikTest::pluginIds;

namespace {

qint64 offset(const TestSupport::FakeRequestMaker &transport, qsizetype index) {
    return QUrlQuery(transport.held[index]->request.url).queryItemValue("offset").toLongLong();
}

// A page of plug-ins with the given ids out of count.
QByteArray page(const QStringList &ids, int count) {
    QStringList items;
    for (const QString &id : ids)
        items.append(
            QStringLiteral("{\"id\": \"%1\", \"namespace\": \"ns_%1\", \"user_settings\": {\"is_installed\": "
                           "true}, \"manifest\": {\"name_for_human\": \"%1\", \"description_for_human\": "
                           "\"\", \"auth\": {\"type\": \"none\"}}}")
                .arg(id));
    return QStringLiteral("{\"count\": %1, \"items\": [%2]}").arg(count).arg(items.join(',')).toUtf8();
}

// Lets queued resumptions run without waiting for anything in particular.
void settle() {
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace

class PluginFetcherTest : public QObject {
    Q_OBJECT

    std::shared_ptr<TestSupport::FakeRequestMaker> transport_;
    std::unique_ptr<TarvikTest::ScriptedClient> client_;
    std::unique_ptr<PluginFetcher> fetcher_;

private slots:
    void init() {
        client_ = std::make_unique<TarvikTest::ScriptedClient>();
        transport_ = client_->transport;
        transport_->holdRequestsTo();
        fetcher_ = std::make_unique<PluginFetcher>(client_->api, PluginFetcher::Filter{true}, 2);
    }
    void cleanup() {
        fetcher_.reset();
        settle();
        client_.reset();
        transport_.reset();
    }

    void theFirstPageSetsTheListAndWhetherMoreExist_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("the whole list") << 2 << false;
        QTest::newRow("one more at the backend") << 3 << true;
    }
    void theFirstPageSetsTheListAndWhetherMoreExist() {
        QFETCH(int, count);
        QFETCH(bool, hasMore);
        QVERIFY(!fetcher_->hasMoreItems());
        auto refresh = fetcher_->refresh();
        QCOMPARE(transport_->held.size(), 1);
        const QUrlQuery query(transport_->held[0]->request.url);
        QCOMPARE(query.queryItemValue("offset"), QStringLiteral("0"));
        QCOMPARE(query.queryItemValue("limit"), QStringLiteral("2"));
        QCOMPARE(query.queryItemValue("is_installed"), QStringLiteral("true"));
        transport_->answerHeld(0, page({"a", "b"}, count));
        QCOMPARE(pluginIds(awaitTask(std::move(refresh))), (QStringList{"a", "b"}));
        QCOMPARE(fetcher_->hasMoreItems(), hasMore);
    }

    void overlappingRefreshesShareOneRequest() {
        auto first = fetcher_->refresh();
        auto second = fetcher_->refresh();
        QCOMPARE(transport_->held.size(), 1);
        transport_->answerHeld(0, page({"a"}, 1));
        QCOMPARE(awaitTask(std::move(first)), awaitTask(std::move(second)));
    }

    // The next page is asked for where the backend's pages ended, not at the list's length; a page of
    // known plug-ins ends the paging instead of being asked for again and again.
    void fetchMoreFollowsTheBackendsOffset() {
        auto refresh = fetcher_->refresh();
        transport_->answerHeld(0, page({"a", "b"}, 9));
        awaitTask(std::move(refresh));

        auto more = fetcher_->fetchMoreItems();
        QCOMPARE(offset(*transport_, 1), 2);
        transport_->answerHeld(1, page({"b", "c"}, 9)); // "b" moved down a place at the backend
        QCOMPARE(pluginIds(awaitTask(std::move(more))), (QStringList{"a", "b", "c"}));
        QVERIFY(fetcher_->hasMoreItems());

        auto repeat = fetcher_->fetchMoreItems();
        QCOMPARE(offset(*transport_, 2), 4);
        transport_->answerHeld(2, page({"a", "c"}, 9));
        QCOMPARE(pluginIds(awaitTask(std::move(repeat))), (QStringList{"a", "b", "c"}));
        QVERIFY(!fetcher_->hasMoreItems());
    }

    void aRefreshReplacesTheListAndCancelsAWaitingFetchMore() {
        auto refresh = fetcher_->refresh();
        transport_->answerHeld(0, page({"a", "b"}, 9));
        awaitTask(std::move(refresh));
        auto more = fetcher_->fetchMoreItems();
        auto again = fetcher_->refresh();
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, awaitTask(std::move(more)));
        transport_->answerHeld(2, page({"z"}, 1));
        QCOMPARE(pluginIds(awaitTask(std::move(again))), QStringList{"z"});
        QVERIFY(!fetcher_->hasMoreItems());
        QCOMPARE(pluginIds(fetcher_->plugins()), QStringList{"z"});
    }

    // Infinite scrolling during a pull-to-refresh: the fetch-more waits for the refresh and answers
    // its list; the refresh is not spoiled and no page is asked for.
    void aFetchMoreDuringARefreshAnswersTheRefreshesList() {
        auto refresh = fetcher_->refresh();
        auto more = fetcher_->fetchMoreItems();
        QCOMPARE(transport_->held.size(), 1);
        transport_->answerHeld(0, page({"a", "b"}, 9));
        QCOMPARE(pluginIds(awaitTask(std::move(refresh))), (QStringList{"a", "b"}));
        QCOMPARE(pluginIds(awaitTask(std::move(more))), (QStringList{"a", "b"}));
        QCOMPARE(transport_->held.size(), 1);
    }

    void aCallerWaitingOnADroppedFetcherIsCancelled() {
        auto refresh = fetcher_->refresh();
        fetcher_.reset();
        QVERIFY_THROWS_EXCEPTION(Platform::CancelledError, awaitTask(std::move(refresh)));
    }

    void aFailedPageChangesNothing() {
        auto refresh = fetcher_->refresh();
        transport_->answerHeld(0, page({"a", "b"}, 9));
        awaitTask(std::move(refresh));
        auto more = fetcher_->fetchMoreItems();
        transport_->answerHeld(1, R"({"detail": "down"})", 500);
        QVERIFY_THROWS_EXCEPTION(API::APIError, awaitTask(std::move(more)));
        QCOMPARE(pluginIds(fetcher_->plugins()), (QStringList{"a", "b"}));
        QVERIFY(fetcher_->hasMoreItems());
        auto retry = fetcher_->fetchMoreItems();
        QCOMPARE(offset(*transport_, 2), 2);
        transport_->answerHeld(2, page({}, 9));
        awaitTask(std::move(retry));
        QVERIFY(!fetcher_->hasMoreItems());
    }
};

VANTREL_TEST_CLASS(PluginFetcherTest)
#include "PluginFetcherTest.moc"
