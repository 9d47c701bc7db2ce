// One conversation from the first message to logout, against the emulated backend with the services
// the container makes for a signed-in user: the reply streams into the tree, the conversation is
// written to its file and listed by the backend, deleting it stops its coordinator, and logout (done
// as the app's login-state handling does it) leaves no coordinator, no streaming and no file behind.
#include "SignedInServices.h"
#include "Support/SignedInEmulator.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/FileConversationCache.h"

#include <QDir>
#include <QTest>

using namespace Tarvik;
using TarvikTest::filesIn;
using TestSupport::awaitTask;

namespace {

// The verdicts kept on the conversation; each ends a moderation the coordinator started.
qsizetype moderated(const ConversationCoordinator &coordinator) {
    return coordinator.conversation().moderationResults.value_or(QList<API::ModerationResult>{}).size();
}

} // namespace

class ConversationEndToEndEmulatorTest : public QObject {
    Q_OBJECT

    TestSupport::SignedInEmulator backend_;

private slots:
    void init() { backend_.start(); }
    void cleanup() { backend_.stop(); }

    void fromTheFirstMessageToLogout() {
        const QString folder = FileConversationCache::defaultDirectory();
        const auto repository = backend_.container->resolve(conversationRepositoryKey);
        ConversationCoordinatorProvider provider(
            repository, ConversationCoordinator::Dependencies::resolve(*backend_.container));
        const Model model =
            awaitTask(backend_.container->resolve(modelsProviderKey)->requireDefaultModel(true));

        // The reply streams into the tree under the user's message and is stored once complete.
        // "[flag]" makes the emulator flag a message when it is moderated.
        backend_.emulator.server->queueReply(QStringLiteral("Hello **there**."));
        const Conversation started(makeDeviceId(), ConversationConfig{model.slug, QList<QString>{}});
        const auto coordinator = provider.coordinator(started);
        awaitTask(coordinator->singleShotSubmit(QStringLiteral("Hi [flag]")));
        QCOMPARE(coordinator->state(), ConversationState::ready());
        const QList<Message> shown = coordinator->messages().toList();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first().text(), QStringLiteral("Hi [flag]"));
        QCOMPARE(shown.last().text(), QStringLiteral("Hello **there**."));
        const TreeNodePtr leaf = coordinator->currentLeafNode();
        QCOMPARE(leaf->content().author.role, API::ConversationMessageAuthorRole::assistant);
        QCOMPARE(coordinator->conversation().currentLeafNodeId, std::optional<QString>(leaf->id()));
        const std::optional<QString> remoteId = coordinator->conversation().remoteId;
        QVERIFY(remoteId);
        const QString file = folder + QLatin1Char('/') + started.id + QStringLiteral(".json");
        QVERIFY(TestSupport::runUntil([&] { return QFile::exists(file); }));
        QVERIFY(!provider.isStreaming());
        // The user's message is moderated on the first response, the reply (judged with the message
        // above it) at the end; both verdicts are kept and mark the messages.
        QVERIFY(TestSupport::runUntil([&] { return moderated(*coordinator) == 2; }));
        QVERIFY(coordinator->messages().first().isFlagged);
        QVERIFY(coordinator->messages().last().isFlagged);

        // The backend lists it; the merge keeps the device's id for it.
        awaitTask(repository->refreshConversationList());
        const ConversationList listed = repository->conversations().get();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().id, started.id);
        QCOMPARE(listed.first().remoteId, remoteId);

        // Deleting through the repository stops the coordinator without being told separately.
        awaitTask(repository->remove(coordinator->conversation()));
        QVERIFY(TestSupport::runUntil([&] { return coordinator->isDeleted(); }));
        QVERIFY(!QFile::exists(file));
        awaitTask(repository->refreshConversationList());
        QVERIFY(repository->conversations().get().isEmpty());

        // A second conversation is on the device when the user logs out.
        const auto second =
            provider.coordinator(Conversation(makeDeviceId(), ConversationConfig{model.slug, {}}));
        awaitTask(second->singleShotSubmit(QStringLiteral("Again [flag]")));
        QVERIFY(TestSupport::runUntil([&] { return !filesIn(folder).isEmpty(); }));
        QVERIFY(TestSupport::runUntil([&] { return moderated(*second) == 2; }));

        // Logout as the app's login-state handling does it.
        backend_.container->resetScope(Platform::Scope::Session);
        provider.reset();
        awaitTask(repository->reset());
        QVERIFY(filesIn(folder).isEmpty());
        QVERIFY(!provider.coordinator(started.id));
        QVERIFY(second->isDeleted());
        QVERIFY(!provider.isStreaming());
        QVERIFY(backend_.container->resolve(conversationRepositoryKey) != repository);
    }
};

VANTREL_TEST_CLASS(ConversationEndToEndEmulatorTest)
#include "ConversationEndToEndEmulatorTest.moc"
