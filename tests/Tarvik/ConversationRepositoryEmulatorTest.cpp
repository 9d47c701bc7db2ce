// The repository against the emulated backend: a seeded conversation fetched in full and written,
// then hidden on the backend and forgotten on the device; the list paged and merged; and the
// repository of a signed-in user as the container makes it, replaced at logout with its files gone.
#include "SignedInServices.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/FileConversationCache.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvik;
using TarvikTest::filesIn;
using TestSupport::awaitTask;

class ConversationRepositoryEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;

private slots:
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void fetchedInFullThenRemoved() {
        const QString remoteId = emulator_.server->seedConversation("Seeded", {"first question"});
        QTemporaryDir folder;
        const auto service = std::make_shared<ConversationService>(emulator_.client());
        ConversationRepository repository(
            service, std::make_shared<FileConversationCache>(folder.path()), [] { return false; },
            Platform::EventStream<std::monostate>().publisher(), [] { return false; });

        Conversation known(QStringLiteral("LOCAL-1"), ConversationConfig::defaultConfig());
        known.remoteId = remoteId;
        const Conversation fetched = awaitTask(repository.refresh(known));
        QCOMPARE(fetched.id, QStringLiteral("LOCAL-1"));
        QCOMPARE(fetched.title, std::optional<QString>("Seeded"));
        QCOMPARE(fetched.currentLeafNode()->collapseIntoList().size(), 3); // root, question, answer
        QCOMPARE(repository.conversations().get().size(), 1);
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("LOCAL-1.json"))));

        awaitTask(repository.remove(fetched));
        QVERIFY(repository.conversations().get().isEmpty());
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("LOCAL-1.json"))));
        QCOMPARE(awaitTask(service->fetchConversations(0, 20)).total, 0);
    }

    // 25 conversations in two pages; one hidden elsewhere is gone from the device after a refresh.
    void listPagedAndMerged() {
        for (int index = 0; index < 25; ++index)
            emulator_.server->seedConversation(QStringLiteral("Seeded %1").arg(index), {"question"});
        QTemporaryDir folder;
        const auto service = std::make_shared<ConversationService>(emulator_.client());
        ConversationRepository repository(
            service, std::make_shared<FileConversationCache>(folder.path()), [] { return true; },
            Platform::EventStream<std::monostate>().publisher(), [] { return false; });

        awaitTask(repository.refreshConversationList());
        QCOMPARE(repository.conversations().get().size(), 20);
        QVERIFY(repository.hasMoreItems().get());
        awaitTask(repository.fetchMoreItems());
        QCOMPARE(repository.conversations().get().size(), 25);
        QVERIFY(!repository.hasMoreItems().get());
        QCOMPARE(repository.fetchState().get(), ConversationRepository::FetchState::idle);
        QCOMPARE(filesIn(folder.path()).size(), 25);

        const Conversation hidden = repository.conversations().get().first();
        QVERIFY(awaitTask(service->api()->deleteConversation(*hidden.remoteId)).success.value_or(false));
        awaitTask(repository.refreshConversationList());
        QCOMPARE(repository.conversations().get().size(), 24);
        QVERIFY(!QFile::exists(folder.filePath(hidden.id + ".json")));
    }

    // Logout as the app does it: the session scope is reset (which shuts the repository down) and
    // the previous repository is reset. The next resolution makes a new repository, the old one
    // no longer follows the setting, and the shared folder is empty, a damaged file included.
    void logoutReplacesTheRepositoryAndEmptiesTheFolder() {
        emulator_.server->seedConversation(QStringLiteral("Seeded"), {"question"});
        Platform::Container container;
        TarvikTest::registerSignedInServices(container, emulator_);

        const auto previous = container.resolve(conversationRepositoryKey);
        QCOMPARE(container.resolve(conversationRepositoryKey), previous);
        awaitTask(previous->refreshConversationList());
        QCOMPARE(previous->conversations().get().size(), 1);
        const QString folder = FileConversationCache::defaultDirectory();
        QFile damaged(folder + "/DAMAGED.json");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{not json");
        damaged.close();
        QCOMPARE(filesIn(folder).size(), 2);

        container.resetScope(Platform::Scope::Session);
        awaitTask(previous->reset());
        QVERIFY(filesIn(folder).isEmpty());
        QVERIFY(previous->conversations().get().isEmpty());
        const auto next = container.resolve(conversationRepositoryKey);
        QVERIFY(next != previous);

        // Off and on again: the new repository reloads the list, the previous one stays as it is.
        emulator_.settings->setHistoryEnabled(false);
        QCoreApplication::processEvents(); // the change is read when it is delivered
        emulator_.settings->setHistoryEnabled(true);
        const auto deadline = QDeadlineTimer(TestSupport::eventWaitMs);
        while (next->conversations().get().isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCOMPARE(next->conversations().get().size(), 1);
        QVERIFY(previous->conversations().get().isEmpty());
    }
};

VANTREL_TEST_CLASS(ConversationRepositoryEmulatorTest)
#include "ConversationRepositoryEmulatorTest.moc"
