// What follows a reply, through the coordinator over the real client with the network scripted:
// suggestions behind the remote switch and the user's setting, moderation verdicts kept in the
// conversation, and moderation requests stopped with the conversation (cancel(), the sign-out).
#include "ConversationCoordinatorFixture.h"
#include "Platform/Container/Container.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationCoordinatorProvider.h"

using namespace Tarvik;
using namespace TarvikTest;

namespace {

constexpr Platform::Key<ConversationCoordinatorProvider> providerKey{"conversationCoordinatorProvider"};

const QJsonObject flagged{{"flagged", true}, {"blocked", false}, {"moderation_id", "m1"}};

} // namespace

class ConversationCoordinatorFollowUpTest : public QObject {
    Q_OBJECT

private slots:
    void suggestionsNeedTheRemoteSwitchAndTheSetting_data() {
        QTest::addColumn<bool>("remoteSwitch");
        QTest::addColumn<bool>("setting");
        QTest::newRow("switch off") << false << true;
        QTest::newRow("setting off") << true << false;
    }
    void suggestionsNeedTheRemoteSwitchAndTheSetting() {
        QFETCH(bool, remoteSwitch);
        QFETCH(bool, setting);
        CoordinatorFixture f;
        f.setFlag(Flagpole::RemoteFeatureFlagKey::promptSuggestions, true);
        auto coordinator = f.coordinator(newConversation());
        reply(f, *coordinator, QStringLiteral("One"), {line("R-1", "A-1", "assistant", "Reply")});
        runUntil([&] { return coordinator->suggestions().size() == 2; });
        QCOMPARE(coordinator->suggestions().size(), 2);

        f.setFlag(Flagpole::RemoteFeatureFlagKey::promptSuggestions, remoteSwitch);
        f.settings->setSuggestionsEnabled(setting);
        reply(f, *coordinator, QStringLiteral("Two"), {line("R-1", "A-2", "assistant", "Reply")});
        QCOMPARE(f.transport->requestsTo("/generate_suggestions").size(), 1);
        QCOMPARE(coordinator->suggestions(), QStringList());
    }

    void overlappingModerationsKeepEveryVerdict() {
        CoordinatorFixture f;
        f.transport->holdRequestsTo(QStringLiteral("/moderations"));
        *f.moderationVerdicts = {QJsonObject{{"flagged", true}, {"blocked", false}, {"moderation_id", "m1"}},
                                 QJsonObject{{"flagged", false}, {"blocked", true}, {"moderation_id", "m2"}}};
        auto coordinator = f.coordinator(newConversation());
        reply(f, *coordinator, QStringLiteral("Hello"), {line("R-1", "A-1", "assistant", "Hi")});
        QCOMPARE(f.transport->requestsTo("/moderations").size(), 2);

        f.transport->releaseHeld();
        runUntil([&] {
            return coordinator->conversation()
                       .moderationResults.value_or(QList<API::ModerationResult>{})
                       .size() == 2;
        });
        const auto results = *coordinator->conversation().moderationResults;
        const QString userMessageId = coordinator->messages().first().id;
        // The two answers are decoded on workers, so either may come back first.
        QVERIFY(results.contains(API::ModerationResult{userMessageId, true, false}));
        QVERIFY(results.contains(API::ModerationResult{"A-1", false, true}));
        QCOMPARE(coordinator->conversation().remoteId, std::optional<QString>("R-1"));
        drainEvents();
        QVERIFY(coordinator->messages().first().isFlagged);
        QVERIFY(coordinator->messages().last().isBlocked);
    }

    // The user's message is moderated on the first response, the reply at the end; a stop while
    // both wait for their verdicts ends both requests, records nothing (the backend would have
    // flagged both) and logs no error. At the sign-out the session scope's reset stops them.
    void moderationStopsWithTheConversation_data() {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("cancel()") << false;
        QTest::newRow("sign-out") << true;
    }
    void moderationStopsWithTheConversation() {
        QFETCH(bool, signOut);
        CoordinatorFixture f;
        f.transport->holdRequestsTo(QStringLiteral("/moderations"));
        *f.moderationVerdicts = {flagged, flagged};
        Platform::Container container;
        container.registerFactory(providerKey, Platform::Scope::Session, [&f](Platform::Container &) {
            return std::make_shared<ConversationCoordinatorProvider>(f.repository, f.dependencies());
        });
        const auto coordinator = container.resolve(providerKey)->coordinator(newConversation());
        reply(f, *coordinator, QStringLiteral("Hello"), {line("R-1", "A-1", "assistant", "Hi")});
        QCOMPARE(f.transport->requestsTo("/moderations").size(), 2);

        if (signOut)
            container.resetScope(Platform::Scope::Session);
        else
            coordinator->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(f.transport->stoppedHeld, 2, TestSupport::eventWaitMs);
        f.transport->releaseHeld();
        drainEvents();
        QCOMPARE(coordinator->conversation().moderationResults, std::nullopt);
        QVERIFY(!coordinator->messages().first().isFlagged);
        QCOMPARE(f.logger->lines().filter("error:"), QStringList());
        QCOMPARE(coordinator->isDeleted(), signOut);
    }
};

VANTREL_TEST_CLASS(ConversationCoordinatorFollowUpTest)
#include "ConversationCoordinatorFollowUpTest.moc"
