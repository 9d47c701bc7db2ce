// A page of the conversation list through the real client over a scripted transport: the request it
// sends, the page it builds, and the failures that end the page.
#include "Tarvik/ConversationService.h"
#include "API/API.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Support/Await.h"
#include "Support/FakeRequestMaker.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TestMain.h"
#include "Tarvik/Constants.h"

#include <QTest>
#include <QUrlQuery>

using namespace Tarvik;
using TestSupport::awaitTask;
using TestSupport::FakeRequestMaker;
using TestSupport::FakeTokenProvider;

namespace {

// Two list items: the first with a node table whose two parentless nodes are told apart by its
// current node, the second without a table and with a blank title.
const QByteArray twoItems = R"({"items": [
  {"id": "c1", "title": " First\n", "current_node": "n1",
   "create_time": "2023-06-20T00:00:00Z", "update_time": "2023-06-21T00:00:00.5Z",
   "mapping": {
     "a-orphan": {"id": "a-orphan", "children": []},
     "z-root": {"id": "z-root", "children": ["n1"]},
     "n1": {"id": "n1", "parent": "z-root", "children": [],
            "message": {"id": "m1", "author": {"role": "user"}, "create_time": 1687219200.25,
                        "content": {"content_type": "text", "parts": ["hi"]}}}},
   "plugin_ids": ["p1"]},
  {"id": "c2", "title": " ", "current_node": "gone",
   "create_time": "2023-06-19T00:00:00Z", "update_time": "2023-06-19T00:00:00Z"}
], "total": 41})";

} // namespace

class ConversationServiceTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeRequestMaker> transport_;
    std::unique_ptr<ConversationService> service_;

    // The error a page request ends with, when it is an E.
    template <typename E>
    std::optional<E> pageFailure() {
        try {
            awaitTask(service_->fetchConversations(0, 20));
        } catch (const E &error) {
            return error;
        } catch (...) {
        }
        return std::nullopt;
    }

private slots:
    void init() {
        transport_ = std::make_shared<FakeRequestMaker>();
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = QUrl(QStringLiteral("https://backend.example"));
        service_ = std::make_unique<ConversationService>(
            std::make_shared<API::API>(transport_, nullptr, std::make_shared<FakeTokenProvider>(),
                                       std::nullopt, deployment, QStringLiteral("DEVICE-1")));
    }
    void cleanup() { service_.reset(); }

    void asksForThePageMostRecentlyChangedFirst() {
        transport_->answer(200, R"({"items": [], "total": 7})");
        const ConversationPage page = awaitTask(service_->fetchConversations(40, 20));
        QVERIFY(page.conversations.isEmpty());
        QCOMPARE(page.total, 7);
        QCOMPARE(transport_->requests.size(), 1);
        const QUrl url = transport_->requests.first().url;
        QCOMPARE(url.path(), QStringLiteral("/backend-api/conversations"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("offset"), QStringLiteral("40"));
        QCOMPARE(query.queryItemValue("limit"), QStringLiteral("20"));
        QCOMPARE(query.queryItemValue("order"), QStringLiteral("updated"));
    }

    void convertsEveryItemInListOrder() {
        transport_->answer(200, twoItems);
        const ConversationPage page = awaitTask(service_->fetchConversations(0, 20));
        QCOMPARE(page.total, 41);
        QCOMPARE(page.conversations.size(), 2);
        QCOMPARE(page.idsWithoutTree, QSet<QString>{QStringLiteral("c2")});

        const Conversation &first = page.conversations[0];
        QCOMPARE(first.id, QStringLiteral("c1"));
        QCOMPARE(first.remoteId, std::optional<QString>("c1"));
        QCOMPARE(first.title, std::optional<QString>("First"));
        QCOMPARE(first.tree()->rootNodeId(), QStringLiteral("z-root"));
        QCOMPARE(first.tree()->storage().size(), 3);
        QCOMPARE(first.currentLeafNode()->content().id, QStringLiteral("m1"));
        QCOMPARE(first.tree()->node("n1")->createdAt().unixSeconds(), 1687219200.25);
        QCOMPARE(first.modificationDate.unixSeconds(), 1687305600.5);
        QCOMPARE(first.configuration.pluginIDs, std::optional<QList<QString>>(QList<QString>{"p1"}));

        const Conversation &second = page.conversations[1];
        QCOMPARE(second.title, std::optional<QString>(""));
        QCOMPARE(second.currentLeafNodeId, std::optional<QString>("gone"));
        QCOMPARE(second.tree()->rootNode()->content().id, emptySystemMessage().id);
        QCOMPARE(second.configuration.model, Constants::DefaultConversationModel);
    }

    // A refused request yields no page; an item that does not convert is left out of its page,
    // which still counts it, so the next page starts after it.
    void aRefusalFailsThePageAndABadItemIsLeftOut() {
        transport_->answer(500, R"({"detail": "down"})");
        const auto refused = pageFailure<API::APIError>();
        QVERIFY(refused);
        QCOMPARE(refused->statusCode(), 500);

        // The second item's nodes all have parents: they form a loop.
        transport_->answer(200, R"({"items": [
          {"id": "ok", "title": "t", "create_time": "2023-06-19T00:00:00Z", "update_time": "2023-06-19T00:00:00Z"},
          {"id": "loop", "title": "t", "current_node": "x",
           "create_time": "2023-06-19T00:00:00Z", "update_time": "2023-06-19T00:00:00Z",
           "mapping": {"x": {"id": "x", "parent": "y", "children": ["y"]},
                       "y": {"id": "y", "parent": "x", "children": ["x"]}}}
        ], "total": 2})");
        const ConversationPage page = awaitTask(service_->fetchConversations(0, 20));
        QCOMPARE(page.conversations.size(), 1);
        QCOMPARE(page.conversations[0].id, QStringLiteral("ok"));
        QCOMPARE(page.itemCount, 2);
        QCOMPARE(page.skippedIds, QSet<QString>{QStringLiteral("loop")});
        QCOMPARE(page.idsWithoutTree, QSet<QString>{QStringLiteral("ok")});
    }
};

VANTREL_TEST_CLASS(ConversationServiceTest)
#include "ConversationServiceTest.moc"
