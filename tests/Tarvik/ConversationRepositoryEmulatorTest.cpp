// The repository against the emulated backend, with its files in a temporary folder: a seeded
// conversation fetched in full and written, then hidden on the backend and forgotten on the device.
#include "API/EmulatorClient.h"
#include "Support/TestMain.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/FileConversationCache.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Tarvik;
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
};

VANTREL_TEST_MAIN(ConversationRepositoryEmulatorTest)
#include "ConversationRepositoryEmulatorTest.moc"
