// Where the keyboard goes on the main screen, rendered over its real view models and driven by key
// and mouse events: after an ask opens its chat in the window the composer has it, so typing without
// a click writes there; History closes on Escape whichever way it was opened and wherever the
// keyboard was before, and gives the keyboard back to the composer.
#include "RenderedMainScreen.h"
#include "Support/Await.h"
#include "Vantrel/Intents/IntentService.h"

using namespace MainTest;
using TarvikTest::drainEvents;

namespace {

// The composer's text of the conversation shown; null while the area has no list.
QQuickItem *composerText(const RenderedMainScreen &s) {
    auto *list = s.item(QStringLiteral("messages"))->property("item").value<QQuickItem *>();
    return list ? list->findChild<QQuickItem *>(QStringLiteral("composerText")) : nullptr;
}

// Where the keyboard is before each case.
enum class Start { composer, nowhere };

void placeKeyboard(RenderedMainScreen &s, Start start) {
    if (start == Start::composer) {
        s.click(composerText(s));
        QTRY_COMPARE_WITH_TIMEOUT(s.window.activeFocusItem(), composerText(s), TestSupport::eventWaitMs);
    } else {
        s.window.contentItem()->forceActiveFocus();
    }
}

bool isHistoryItem(const QQuickItem *item) {
    return item && item->objectName() == QLatin1String("historyItem");
}

// An ask with a new chat, as the running app runs one: the intent service makes the chat current.
void askInANewChat(RenderedMainScreen &s) {
    Vantrel::IntentService service(Vantrel::IntentService::Dependencies::resolve(s.f.services));
    const auto before = s.f.context->currentCoordinator();
    TestSupport::awaitTask(service.setUpNewChat(std::nullopt));
    QVERIFY(s.f.context->currentCoordinator() != before);
    drainEvents();
    // The list serves a focus request a moment later, on its own clock.
    s.messages.clock->advance(std::chrono::milliseconds(250));
    drainEvents();
}

} // namespace

class MainKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void startingPlaces_data() {
        QTest::addColumn<Start>("start");
        QTest::newRow("composer") << Start::composer;
        QTest::newRow("nowhere") << Start::nowhere;
    }

    // The chat an ask opens takes the keyboard in its composer, whether the keyboard was in the
    // composer of the chat it replaces (which goes with that chat) or nowhere; typing writes there.
    void anAskThatOpensItsChatGivesItsComposerTheKeyboard_data() { startingPlaces_data(); }
    void anAskThatOpensItsChatGivesItsComposerTheKeyboard() {
        QFETCH(Start, start);
        RenderedMainScreen s;
        s.f.loadModels();
        QVERIFY(s.open());
        placeKeyboard(s, start);
        const QPointer<QQuickItem> old = composerText(s);
        askInANewChat(s);
        QTRY_VERIFY_WITH_TIMEOUT(composerText(s) && composerText(s) != old, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.window.activeFocusItem(), composerText(s), TestSupport::eventWaitMs);
        QTest::keyClick(&s.window, 'h');
        QTest::keyClick(&s.window, 'i');
        QCOMPARE(composerText(s)->property("text").toString(), QStringLiteral("hi"));
    }

    // History, opened from the menu by a click or by the keyboard, with the keyboard before in the
    // composer, nowhere, or in the composer of a chat an ask then replaced: Escape closes it, and
    // the keyboard is in the composer again.
    void escapeClosesTheHistory_data() {
        QTest::addColumn<Start>("start");
        QTest::addColumn<bool>("afterAnAsk");
        QTest::addColumn<bool>("byKeyboard");
        for (const bool byKeyboard : {false, true}) {
            const char *how = byKeyboard ? "keys" : "click";
            QTest::addRow("composer, %s", how) << Start::composer << false << byKeyboard;
            QTest::addRow("nowhere, %s", how) << Start::nowhere << false << byKeyboard;
            QTest::addRow("after an ask, %s", how) << Start::composer << true << byKeyboard;
        }
    }
    void escapeClosesTheHistory() {
        QFETCH(Start, start);
        QFETCH(bool, afterAnAsk);
        QFETCH(bool, byKeyboard);
        RenderedMainScreen s;
        s.f.loadModels();
        QVERIFY(s.open());
        placeKeyboard(s, start);
        if (afterAnAsk)
            askInANewChat(s);
        for (int round = 0; round < 2; ++round) {
            if (byKeyboard) {
                s.openMenu();
                // Down to History, then Return.
                for (int i = 0; i < 8 && !isHistoryItem(s.window.activeFocusItem()); ++i)
                    QTest::keyClick(&s.window, Qt::Key_Down);
                QVERIFY(isHistoryItem(s.window.activeFocusItem()));
                QTest::keyClick(&s.window, Qt::Key_Return);
                QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("history")), TestSupport::eventWaitMs);
            } else {
                s.openHistory();
            }
            QTest::keyClick(&s.window, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("history")), TestSupport::eventWaitMs);
            // The keyboard is back in the composer.
            QTRY_COMPARE_WITH_TIMEOUT(s.window.activeFocusItem(), composerText(s), TestSupport::eventWaitMs);
        }
    }

    // In a new chat the menu hides the thread's entries; the keys pass them by, as the pointer does.
    void theMenuKeysSkipHiddenEntries() {
        RenderedMainScreen s;
        s.f.loadModels();
        QVERIFY(s.open());
        s.openMenu();
        QTest::keyClick(&s.window, Qt::Key_Down);
        QVERIFY(isHistoryItem(s.window.activeFocusItem()));
    }
};

VANTREL_GUI_TEST_CLASS(MainKeyboardTest)
#include "MainKeyboardTest.moc"
