// The history over the app's own services against the local emulator, signed in: paging through a
// long list asks for each page once, and rename and delete reach the backend.
#include "Auth/Auth.h"
#include "Support/Await.h"
#include "Support/EmulatorMainScreen.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/UI/History/HistoryListController.h"
#include "Vantrel/UI/History/HistoryViewModel.h"

#include <QJsonArray>

using TestSupport::awaitTask;
using TestSupport::drainEvents;
using Vantrel::HistoryViewModel;

namespace {

constexpr int emulatorWaitMs = TestSupport::eventWaitMs;

// The emulator's conversation of that title, as its saved state holds it.
QJsonObject emulatorConversation(const Emulator::Server &server, const QString &title) {
    // The state is read anew at each call, so a result shows the backend as it was at that moment.
    // A title that is not found gives an empty object, which callers must check for.
    const QJsonArray all = server.state().value(QStringLiteral("conversations")).toArray();
    for (const QJsonValue &entry : all) {
        if (entry.toObject().value(QStringLiteral("title")).toString() == title)
            return entry.toObject();
    }
    return {};
}

// The world is declared first and so destroyed last, after the view models that use its services.
// The history pointer is borrowed from the root and stays null until start() has run.
struct SignedInHistory {
    TestSupport::EmulatorMainScreen world;
    std::unique_ptr<Vantrel::ConversationRootViewModel> root;
    HistoryViewModel *history = nullptr;

    // Signs in and lists the first page.
    void start() {
        root = world.screen(false);
        history = root->historyViewModel();
        // Login is awaited before the list is requested, so the refresh runs signed in. Draining
        // afterwards lets the view model take in the new list before a test reads it.
        awaitTask(world.container.resolve(Auth::authKey)->login(Auth::LoginConnection::all));
        awaitTask(repository()->refreshConversationList());
        drainEvents();
    }
    std::shared_ptr<Tarvik::ConversationRepository> repository() {
        return world.container.resolve(Tarvik::conversationRepositoryKey);
    }
    qsizetype listRequests() const { return world.server.requests(QStringLiteral("conversations")).size(); }
    // Looks only at the conversations the history has listed so far and returns an empty string
    // for others, which the delete test uses to show that a row is gone.
    QString idOf(const QString &title) const {
        for (const auto &conversation : history->conversations()) {
            if (conversation.title == title)
                return conversation.id;
        }
        return {};
    }
};

} // namespace

class HistoryEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    // Every page is asked for once, though the last row and a row not yet covered ask together.
    void aHundredPagesAreAHundredRequests() {
        SignedInHistory h;
        // With pages of 20, these 2020 conversations make one page for start() and exactly 100
        // more to fetch.
        for (int i = 0; i < 20 * 101; ++i)
            h.world.server.seedConversation(QStringLiteral("Chat %1").arg(i), {});
        h.start();
        QCOMPARE(h.history->conversations().size(), 20);
        const qsizetype first = h.listRequests();
        auto *controller = h.history->controller();
        for (int page = 1; page <= 100; ++page) {
            // Four calls ask for the same next page: the fetch row leaves and returns, the last
            // row is shown, and more is fetched directly. Only one request may result.
            controller->fetchRowVisible(false);
            controller->fetchRowVisible(true);
            controller->rowShown(h.history->conversations().last().id);
            h.history->fetchMore();
            // Page 1 brings the list to 40 rows and page 100 to 2020. Waiting for each page keeps
            // the next round from asking while this one is still loading.
            QTRY_COMPARE_WITH_TIMEOUT(h.history->conversations().size(), 20 * (page + 1), emulatorWaitMs);
            drainEvents();
        }
        QCOMPARE(h.history->fetchState(), HistoryViewModel::NoMoreItems);
        // The end is recognised from the hundredth page itself, without a further request that
        // would come back empty.
        QCOMPARE(h.listRequests() - first, 100);
    }

    void renameAndDeleteReachTheBackend() {
        SignedInHistory h;
        h.world.server.seedConversation(QStringLiteral("Garden watering plan"),
                                        {QStringLiteral("How often?")});
        h.world.server.seedConversation(QStringLiteral("Chess opening basics"),
                                        {QStringLiteral("Which one?")});
        h.start();
        const QString garden = h.idOf(QStringLiteral("Garden watering plan"));
        QVERIFY(!garden.isEmpty());
        // The spaces around the new title are trimmed: both the title state and the emulator's
        // copy are expected without them. The id was taken beforehand, since the old title no
        // longer finds the row afterwards.
        h.history->rename(garden, QStringLiteral(" Tomato watering plan "));
        QTRY_COMPARE_WITH_TIMEOUT(h.history->coordinator(garden)->titleState(),
                                  Tarvik::TitleState::titled(QStringLiteral("Tomato watering plan")),
                                  emulatorWaitMs);
        QVERIFY(!emulatorConversation(h.world.server, QStringLiteral("Tomato watering plan")).isEmpty());

        const QString chess = h.idOf(QStringLiteral("Chess opening basics"));
        QCOMPARE(awaitTask(h.history->deleteConversation(chess)), true);
        drainEvents();
        QCOMPARE(h.idOf(QStringLiteral("Chess opening basics")), QString());
        // Deleting hides the conversation, and the emulator keeps it with visible set to false.
        // The default of true makes the check fail if the field or the whole conversation is
        // missing.
        QCOMPARE(emulatorConversation(h.world.server, QStringLiteral("Chess opening basics"))
                     .value(QStringLiteral("visible"))
                     .toBool(true),
                 false);
        // Listed again from the backend, it stays gone.
        awaitTask(h.repository()->refreshConversationList());
        drainEvents();
        QCOMPARE(h.history->conversations().size(), 1);
    }
};

VANTREL_GUI_TEST_CLASS(HistoryEmulatorTest)
#include "HistoryEmulatorTest.moc"
