// The main screen, rendered over its real view models and acted on through mouse and key events: the
// menu's sections by the thread's state and its "title • model" header, New chat that only focuses
// the composer while no new chat may start, Rename prefilled and Delete confirmed from the menu (each
// alert opening once the menu has closed), the history as a popover or a drawer by the window's
// width, the history-off alert after its impact, both metric sets of the top bar, the disclosures
// marking themselves seen once per dismissal, and the settings sheet: its language picker scrolling,
// Escape closing the picker and then the sheet, its dimmer keeping the input from the screen behind,
// its first page whole again after a closing on an inner page.
// The paging view's two-way index.
#include "RenderedMainScreen.h"
#include "Styleguide/Appearance.h"
#include "Styleguide/BrandColors.h"
#include "Support/Await.h"
#include "Vantrel/UI/History/HistoryViewModel.h"
#include "Vantrel/UI/Main/ConversationViewModel.h"
#include "Vantrel/UI/Settings/SettingsViewModel.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtQuickTest/quicktest.h>

using namespace MainTest;
using TarvikTest::drainEvents;
using Vantrel::ConversationRootViewModel;

namespace {

// The settings sheet, opened from the menu, its layout settled.
void openSettings(RenderedMainScreen &s) {
    s.openMenu();
    s.click(QStringLiteral("settingsItem"));
    QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("settings")), TestSupport::eventWaitMs);
    QVERIFY(QQuickTest::qWaitForPolish(&s.window));
}
} // namespace

class MainScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void theMenuShowsTheThreadSectionOnlyForAConversationWithMessages_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new chat") << false;
        QTest::newRow("titled chat") << true;
    }
    void theMenuShowsTheThreadSectionOnlyForAConversationWithMessages() {
        QFETCH(bool, stored);
        RenderedMainScreen s;
        if (stored)
            s.storeTrip();
        QVERIFY(s.open());
        s.openMenu();
        for (const QString &name :
             {QStringLiteral("threadHeader"), QStringLiteral("renameItem"), QStringLiteral("deleteItem")})
            QVERIFY2(s.isShown(name) == stored, qPrintable(name));
        for (const QString &name :
             {QStringLiteral("historyItem"), QStringLiteral("settingsItem"), QStringLiteral("newChatItem")})
            QVERIFY2(s.isShown(name), qPrintable(name));
        if (stored) {
            const auto *header =
                s.item(QStringLiteral("threadHeader"))->property("contentItem").value<QQuickItem *>();
            QCOMPARE(header->property("text").toString(), QStringLiteral("Trip \u2022 Default"));
        }
        // The tap's event and impact.
        QVERIFY(s.f.eventNames().contains(QStringLiteral("iOS: Thread: Tap Menu")));
        QVERIFY(s.f.haptics->played.contains(QStringLiteral("medium")));
    }

    void newChatWhileNoneMayStartOnlyFocusesTheComposer() {
        RenderedMainScreen s;
        QVERIFY(s.open());
        QVERIFY(!s.root->canAddNewThread());
        const auto before = s.f.context->currentCoordinator();
        QQuickItem *area = s.item(QStringLiteral("conversationArea"));
        // Each time, not only the first: the request is served and can come again.
        for (int round = 0; round < 2; ++round) {
            s.window.contentItem()->forceActiveFocus();
            s.openMenu();
            s.click(QStringLiteral("newChatItem"));
            QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("menu")), TestSupport::eventWaitMs);
            // The list serves a focus request a moment later, on its own clock.
            drainEvents();
            s.messages.clock->advance(std::chrono::milliseconds(250));
            QTRY_VERIFY_WITH_TIMEOUT(s.window.activeFocusItem() &&
                                         area->isAncestorOf(s.window.activeFocusItem()),
                                     TestSupport::eventWaitMs);
            drainEvents();
            QCOMPARE(s.f.context->currentCoordinator(), before);
            QTRY_VERIFY_WITH_TIMEOUT(!s.root->conversationActive(), TestSupport::eventWaitMs);
        }
    }

    // Rename from the menu: the alert opens once the menu has gone, prefilled with the title; OK, or
    // Return in the field, renames the conversation; Escape cancels.
    void renameFromTheMenuOpensItsAlertPrefilled_data() {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QString>("ending"); // a button's text, or a key
        QTest::addColumn<QString>("title");
        QTest::newRow("seen, OK") << false << "OK"
                                  << "Road trip";
        QTest::newRow("after the disclosures, OK") << true << "OK"
                                                   << "Road trip";
        QTest::newRow("Return") << false << "Return"
                                << "Road trip";
        QTest::newRow("Escape") << false << "Escape"
                                << "Trip";
    }
    void renameFromTheMenuOpensItsAlertPrefilled() {
        QFETCH(bool, firstRun);
        QFETCH(QString, ending);
        QFETCH(QString, title);
        RenderedMainScreen s;
        s.f.settings->setSeenDisclosures(!firstRun);
        s.storeTrip();
        QVERIFY(s.open());
        if (firstRun) {
            QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("disclosures")), TestSupport::eventWaitMs);
            s.click(QStringLiteral("continueButton"));
            QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("disclosures")), TestSupport::eventWaitMs);
            s.click(QStringLiteral("composerField"));
        }
        s.openMenu();
        s.click(QStringLiteral("renameItem"));
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("renameAlert")), TestSupport::eventWaitMs);
        QVERIFY(s.isShut(QStringLiteral("menu")));
        auto *field = s.item(QStringLiteral("alertField"));
        QCOMPARE(s.object(QStringLiteral("renameAlert"))->property("fieldText").toString(),
                 QStringLiteral("Trip"));

        s.click(field);
        QTest::keySequence(&s.window, QKeySequence::SelectAll);
        for (const char key : QByteArrayLiteral("Road trip"))
            QTest::keyClick(&s.window, key);
        QCOMPARE(s.object(QStringLiteral("renameAlert"))->property("fieldText").toString(),
                 QStringLiteral("Road trip"));
        if (ending == QLatin1String("Return"))
            QTest::keyClick(&s.window, Qt::Key_Return);
        else if (ending == QLatin1String("Escape"))
            QTest::keyClick(&s.window, Qt::Key_Escape);
        else
            s.click(s.alertButton(QStringLiteral("renameAlert"), ending));
        QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("renameAlert")), TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.root->threadTitle(), title, TestSupport::eventWaitMs);
        drainEvents();
        QCOMPARE(s.root->threadTitle(), title);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
        QTest::newRow("Delete") << QStringLiteral("Delete") << true;
    }
    void deleteAsksFirst() {
        QFETCH(QString, button);
        QFETCH(bool, deleted);
        RenderedMainScreen s;
        s.storeTrip();
        QVERIFY(s.open());
        s.openMenu();
        s.click(QStringLiteral("deleteItem"));
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("deleteConfirmation")), TestSupport::eventWaitMs);
        // The destructive button first, in red; Cancel after it.
        QQuickItem *destructive =
            s.alertButton(QStringLiteral("deleteConfirmation"), QStringLiteral("Delete"));
        QQuickItem *cancel = s.alertButton(QStringLiteral("deleteConfirmation"), QStringLiteral("Cancel"));
        QVERIFY(destructive && cancel);
        QVERIFY(s.sceneRect(destructive).right() <= s.sceneRect(cancel).left() + 0.5);
        const auto colors = Styleguide::Appearance::shared()->colors();
        QCOMPARE(
            destructive->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>(),
            colors->value(QStringLiteral("systemRed")).value<QColor>());

        s.click(s.alertButton(QStringLiteral("deleteConfirmation"), button));
        QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("deleteConfirmation")), TestSupport::eventWaitMs);
        drainEvents();
        QTRY_COMPARE_WITH_TIMEOUT(s.f.repository->conversations().get().isEmpty(), deleted,
                                  TestSupport::eventWaitMs);
        QCOMPARE(s.f.context->currentCoordinator()->conversation().id != QStringLiteral("C-1"), deleted);
    }

    // Below 600 wide the history is a bottom drawer across the window, half its height, with a close
    // button; wider, a 400 x 600 popover under the top bar at the trailing edge, without one.
    void theHistoryIsADrawerOrAPopoverByWidth_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("compact") << QSize(390, 844) << QRectF(0, 422, 390, 422);
        QTest::newRow("599 wide") << QSize(599, 844) << QRectF(0, 422, 599, 422);
        QTest::newRow("600 wide") << QSize(600, 844) << QRectF(184, -1, 400, 600);
        QTest::newRow("wide") << QSize(1000, 800) << QRectF(584, -1, 400, 600);
    }
    void theHistoryIsADrawerOrAPopoverByWidth() {
        QFETCH(QSize, window);
        QFETCH(QRectF, expected);
        RenderedMainScreen s;
        QVERIFY(s.open(window));
        s.openHistory();
        QVERIFY(s.isShut(QStringLiteral("menu")));
        QObject *history = s.object(QStringLiteral("history"));
        const QRectF frame(history->property("x").toReal(), history->property("y").toReal(),
                           history->property("width").toReal(), history->property("height").toReal());
        QCOMPARE(frame.size(), expected.size());
        QCOMPARE(frame.x(), expected.x());
        QQuickItem *topBar = s.item(QStringLiteral("topBar"));
        // A popover hangs just under the top bar.
        QCOMPARE(frame.y(), expected.y() < 0 ? topBar->y() + topBar->height() + 4 : expected.y());
        QCOMPARE(s.item(QStringLiteral("emptyHistoryTitle"))->property("text").toString(),
                 QStringLiteral("No chats"));
        // The close button only on the drawer: the popover closes by a click outside it.
        QQuickItem *close =
            s.object(QStringLiteral("historyView"))->findChild<QQuickItem *>(QStringLiteral("closeButton"));
        QCOMPARE(close->isVisible(), window.width() < 600);
    }

    // Parts whose make fails (as it does once their login has ended) are null: the screen, its
    // history and its settings show without them and without a script error.
    void aScreenShowsWithoutThePartsThatCannotBeMade() {
        RenderedMainScreen s;
        const auto failing = [](const char *key) {
            return [key](QObject *) -> std::nullptr_t {
                throw Platform::ContainerError(std::string("cannot make ") + key +
                                               ": the session of this handle has ended");
            };
        };
        s.f.services.override(Vantrel::conversationViewModelFactoryKey,
                              std::make_shared<Vantrel::ConversationViewModel::Factory>(
                                  failing(Vantrel::conversationViewModelFactoryKey.name)));
        s.f.services.override(Vantrel::historyViewModelFactoryKey,
                              std::make_shared<Vantrel::HistoryViewModel::Factory>(
                                  failing(Vantrel::historyViewModelFactoryKey.name)));
        s.f.services.override(Vantrel::settingsViewModelFactoryKey,
                              std::make_shared<Vantrel::SettingsViewModel::Factory>(
                                  failing(Vantrel::settingsViewModelFactoryKey.name)));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("TypeError|ReferenceError|Unable to assign")));
        QVERIFY(s.open());
        QVERIFY(!s.root->conversationViewModel());
        QVERIFY(!s.root->historyViewModel());
        QVERIFY(!s.root->settingsViewModel());
        s.openHistory();
        QVERIFY(QMetaObject::invokeMethod(s.object(QStringLiteral("history")), "close"));
        QTRY_VERIFY(s.isShut(QStringLiteral("history")));
        openSettings(s);
        QTest::keyClick(&s.window, Qt::Key_Escape);
        QTRY_VERIFY(s.isShut(QStringLiteral("settings")));
    }

    // The drawer's two heights: dragged up by its top it grows to all but 40 px of the window; dragged
    // down, it goes back to half.
    void theDrawerTakesItsTwoHeightsByADrag() {
        RenderedMainScreen s;
        QVERIFY(s.open({390, 844}));
        s.openHistory();
        QObject *history = s.object(QStringLiteral("history"));
        const auto drag = [&](int dy) {
            const QPoint start(100, int(history->property("y").toReal()) + 24);
            QTest::mousePress(&s.window, Qt::LeftButton, {}, start);
            for (int i = 1; i <= 12; ++i)
                QTest::mouseMove(&s.window, start + QPoint(0, dy * i / 12), 16);
            QTest::mouseRelease(&s.window, Qt::LeftButton, {}, start + QPoint(0, dy), 16);
        };
        drag(-120);
        QTRY_COMPARE_WITH_TIMEOUT(history->property("height").toReal(), 804.0, TestSupport::eventWaitMs);
        QCOMPARE(history->property("y").toReal(), 40.0);
        drag(120);
        QTRY_COMPARE_WITH_TIMEOUT(history->property("height").toReal(), 422.0, TestSupport::eventWaitMs);
    }

    // A window resized across the compact width moves the open history between drawer and popover.
    void theOpenHistoryFollowsTheWindowAcrossTheCompactWidth() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        RenderedMainScreen s;
        QVERIFY(s.open({390, 844}));
        s.openHistory();
        QObject *history = s.object(QStringLiteral("history"));
        s.window.resize(900, 844);
        s.screen->setSize({900, 844});
        QCOMPARE(history->property("width").toReal(), 400.0);
        QCOMPARE(history->property("height").toReal(), 600.0);
        s.window.resize(390, 844);
        s.screen->setSize({390, 844});
        QCOMPARE(history->property("width").toReal(), 390.0);
        QCOMPARE(history->property("y").toReal() + history->property("height").toReal(), 844.0);
    }

    // The tap's impact comes at once; the alert 100 ms later.
    void theHistoryOffAlertFollowsItsImpact() {
        RenderedMainScreen s;
        s.f.settings->setHistoryEnabled(false);
        QVERIFY(s.open());
        QVERIFY(s.isShown(QStringLiteral("historyOffButton")));
        QElapsedTimer clock;
        clock.start();
        s.click(QStringLiteral("historyOffButton"));
        QCOMPARE(s.f.haptics->played.value(0), QStringLiteral("medium"));
        QVERIFY(!s.isOpen(QStringLiteral("historyOffAlert")));
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("historyOffAlert")), TestSupport::eventWaitMs);
        QVERIFY(clock.elapsed() >= 100);
        s.click(s.alertButton(QStringLiteral("historyOffAlert"), QStringLiteral("Turn on")));
        QTRY_VERIFY_WITH_TIMEOUT(s.root->historyEnabled(), TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!s.isShown(QStringLiteral("historyOffButton")), TestSupport::eventWaitMs);
    }

    // The experimental interface, read from its preference, has smaller controls and tighter spacing.
    void theTopBarHasTwoMetricSets_data() {
        QTest::addColumn<bool>("experimental");
        QTest::addColumn<qreal>("menuButtonWidth");
        QTest::addColumn<qreal>("menuButtonHeight");
        QTest::addColumn<qreal>("trailingPadding");
        QTest::addColumn<qreal>("historyOffWidth");
        QTest::newRow("standard") << false << 50.0 << 50.0 << 16.0 << 50.0;
        QTest::newRow("experimental") << true << 44.0 << 28.0 << 8.0 << 22.0;
    }
    void theTopBarHasTwoMetricSets() {
        QFETCH(bool, experimental);
        QFETCH(qreal, menuButtonWidth);
        QFETCH(qreal, menuButtonHeight);
        QFETCH(qreal, trailingPadding);
        QFETCH(qreal, historyOffWidth);
        RenderedMainScreen s;
        s.f.settings->setHistoryEnabled(false);
        s.f.settings->setExperimentalInterfaceEnabled(experimental);
        QVERIFY(s.open());
        QQuickItem *menuButton = s.item(QStringLiteral("menuButton"));
        QQuickItem *capsule = s.item(QStringLiteral("capsule"));
        QCOMPARE(menuButton->width(), menuButtonWidth);
        QCOMPARE(menuButton->height(), menuButtonHeight);
        QCOMPARE(s.item(QStringLiteral("historyOffButton"))->width(), historyOffWidth);
        QCOMPARE(s.window.width() - s.sceneRect(capsule).right(), trailingPadding);
        // The desktop window has no top inset: 6 above the bar's content.
        QCOMPARE(s.sceneRect(capsule).top(), 6.0);
    }

    // A click on the bar, off its buttons, asks the conversation to go to its top; a button's does not.
    void aClickOnTheBarOffItsButtonsAsksForTheTop() {
        RenderedMainScreen s;
        QVERIFY(s.open());
        QQuickItem *bar = s.item(QStringLiteral("topBar"));
        QSignalSpy tops(bar, SIGNAL(tapped()));
        QTest::mouseClick(&s.window, Qt::LeftButton, {}, QPoint(int(bar->width() / 2), 20));
        QTRY_COMPARE_WITH_TIMEOUT(tops.count(), 1, TestSupport::eventWaitMs);
        s.openMenu();
        QTest::keyClick(&s.window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("menu")), TestSupport::eventWaitMs);
        QCOMPARE(tops.count(), 1);
    }

    // The list scrolled to its top starts below the bar floated over it, so the bar's buttons cover no
    // text of the first message.
    void theListStartsBelowTheBar() {
        RenderedMainScreen s;
        s.storeTrip();
        QVERIFY(s.open());
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = s.item(QStringLiteral("messageList"))), TestSupport::eventWaitMs);
        const QRectF bar = s.sceneRect(s.item(QStringLiteral("capsule")));
        QVERIFY(bar.height() > 0);
        QVERIFY2(s.sceneRect(list).top() + list->property("topMargin").toReal() >= bar.bottom(),
                 qPrintable(QString::number(list->property("topMargin").toReal())));
    }

    // A screen placed in its window only after it completed still presents the first-run cover.
    void theCoverWaitsForTheWindow() {
        RenderedMainScreen s;
        s.f.settings->setSeenDisclosures(false);
        QVERIFY(s.open({390, 844}, false));
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("disclosures")), TestSupport::eventWaitMs);
    }

    // However often the cover shows, each dismissal writes the seen flag once.
    void theDisclosuresAreMarkedSeenOncePerDismissal() {
        RenderedMainScreen s;
        s.f.settings->setSeenDisclosures(false);
        auto writes = std::make_shared<int>(-1); // the subscription's first delivery is no write
        const auto changes = s.f.settings->changePublisher().subscribe(
            std::weak_ptr<void>(writes), [writes](const std::monostate &) { ++*writes; });
        QVERIFY(s.open());
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("disclosures")), TestSupport::eventWaitMs);
        for (int round = 1; round <= 2; ++round) {
            s.click(QStringLiteral("continueButton"));
            QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("disclosures")), TestSupport::eventWaitMs);
            drainEvents();
            QVERIFY(s.f.settings->seenDisclosures());
            QCOMPARE(*writes, round);
            if (round == 1) {
                s.root->setShowsDisclosures(true);
                QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("disclosures")), TestSupport::eventWaitMs);
            }
        }
        QCOMPARE(s.f.eventNames().count(QStringLiteral("iOS: Navigation: Welcome Modal Continue")), 2);
    }

    // The language picker opened in the settings sheet scrolls by the wheel, by a drag and by the
    // arrow keys, as it does on its own. Escape closes the picker, then the sheet.
    void theSheetsLanguagePickerScrolls_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("wheel") << QStringLiteral("wheel");
        QTest::newRow("drag") << QStringLiteral("drag");
        QTest::newRow("keys") << QStringLiteral("keys");
    }
    void theSheetsLanguagePickerScrolls() {
        QFETCH(QString, way);
        RenderedMainScreen s;
        QVERIFY(s.open());
        openSettings(s);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *row = s.item(QStringLiteral("languageRow"));
        QVERIFY(row);
        QObject *menu = row->findChild<QObject *>(QStringLiteral("pickerMenu"));
        QVERIFY(menu);
        s.click(row);
        QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), TestSupport::eventWaitMs);
        auto *list = menu->property("contentItem").value<QQuickItem *>();
        QVERIFY(list);
        // The list takes its height a moment after the menu reports itself open.
        QTRY_VERIFY_WITH_TIMEOUT(list->height() > 0 &&
                                     list->property("contentHeight").toReal() > list->height(),
                                 TestSupport::eventWaitMs);
        QVERIFY(list->property("atYBeginning").toBool());

        const QPointF middle = s.sceneRect(list).center();
        if (way == QLatin1String("wheel")) {
            QWheelEvent wheel(middle, s.window.mapToGlobal(middle), {}, {0, -120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(&s.window, &wheel);
            QTRY_VERIFY(list->property("contentY").toReal() > 0);
        } else if (way == QLatin1String("drag")) {
            const QPoint start = middle.toPoint() + QPoint(0, 100);
            QTest::mousePress(&s.window, Qt::LeftButton, {}, start);
            for (int i = 1; i <= 12; ++i)
                QTest::mouseMove(&s.window, start - QPoint(0, 200 * i / 12), 16);
            QTest::mouseRelease(&s.window, Qt::LeftButton, {}, start - QPoint(0, 200), 16);
            QTRY_VERIFY(list->property("contentY").toReal() > 0);
        } else {
            for (int i = menu->property("count").toInt(); i > 0; --i)
                QTest::keyClick(&s.window, Qt::Key_Down);
            QTRY_VERIFY(list->property("atYEnd").toBool());
        }

        QTest::keyClick(&s.window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QVERIFY(s.isOpen(QStringLiteral("settings")));
        QTest::keyClick(&s.window, Qt::Key_Escape);
        QTRY_VERIFY(s.isShut(QStringLiteral("settings")));
    }

    // The dimmer over the screen keeps the input from what lies behind the sheet: a click on it over
    // the menu button closes the sheet and opens no menu, and it takes the wheel.
    void theSheetsDimmerBlocksTheScreenBehindIt() {
        RenderedMainScreen s;
        QVERIFY(s.open());
        openSettings(s);
        if (QTest::currentTestFailed())
            return;
        const QPointF button = s.sceneRect(s.item(QStringLiteral("menuButton"))).center();
        QVERIFY(!s.sceneRect(s.item(QStringLiteral("settingsStack"))).contains(button));

        QWheelEvent wheel(button, s.window.mapToGlobal(button), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        wheel.setAccepted(false);
        QGuiApplication::sendEvent(&s.window, &wheel);
        QVERIFY(wheel.isAccepted());

        QTest::mouseClick(&s.window, Qt::LeftButton, {}, button.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("settings")), TestSupport::eventWaitMs);
        drainEvents();
        QVERIFY(s.isShut(QStringLiteral("menu")));
    }

    // The sheet closed on an inner page, by Escape or by a click on the dimmer, opens again on its
    // first page, whole and working: after the data controls, the licences, and a page the debug
    // screen pushed over itself (two deep), and after a page closed while it still slid in.
    void theSheetClosedOnAnInnerPageOpensOnItsFirstPage_data() {
        QTest::addColumn<QStringList>("rows"); // clicked in turn, each pushing a page
        QTest::addColumn<bool>("settled");     // whether the last page ended its slide before closing
        QTest::addColumn<bool>("byEscape");
        const QList<std::pair<const char *, QStringList>> pages{
            {"data controls", {QStringLiteral("dataControlsRow")}},
            {"licences", {QStringLiteral("licensesRow")}},
            {"debug page", {QStringLiteral("debugRow"), QStringLiteral("featureFlagsRow")}}};
        for (const bool byEscape : {true, false}) {
            for (const auto &[page, rows] : pages)
                QTest::addRow("%s, %s", page, byEscape ? "Escape" : "click outside")
                    << rows << true << byEscape;
            QTest::addRow("still sliding in, %s", byEscape ? "Escape" : "click outside")
                << QStringList{QStringLiteral("dataControlsRow")} << false << byEscape;
        }
    }
    void theSheetClosedOnAnInnerPageOpensOnItsFirstPage() {
        QFETCH(QStringList, rows);
        QFETCH(bool, settled);
        QFETCH(bool, byEscape);
        RenderedMainScreen s;
        // Staff, so that the sheet offers the debug screen.
        Tarvik::User staff;
        staff.id = QStringLiteral("user-1");
        staff.email = QStringLiteral("ada@") + Platform::DeploymentConfig::defaults().staffEmailDomain;
        s.f.services.override(Tarvik::userProviderKey,
                              std::make_shared<TestSupport::FakeUserProvider>(staff));
        QVERIFY(s.open());
        openSettings(s);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *stack = s.item(QStringLiteral("settingsStack"));
        QVERIFY(stack);
        const auto top = [stack] { return stack->property("currentItem").value<QQuickItem *>(); };
        const auto idle = [stack] { return !stack->property("busy").toBool(); };
        // A row of the page on top, scrolled into view and clicked; the page it opens has come.
        const auto open = [&](const QString &name, bool waitForSlide) {
            QQuickItem *page = top();
            QQuickItem *row = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((row = page->findChild<QQuickItem *>(name)) && row->isVisible(),
                                     TestSupport::eventWaitMs);
            auto *list = page->findChild<QQuickItem *>(QStringLiteral("settingsList"));
            QVERIFY(list);
            const qreal y = row->mapToItem(list->childItems().first(), QPointF()).y();
            list->setProperty("contentY", std::max(0.0, y - 200));
            QVERIFY(QQuickTest::qWaitForPolish(&s.window));
            const int depth = stack->property("depth").toInt();
            s.click(row);
            QTRY_COMPARE_WITH_TIMEOUT(stack->property("depth").toInt(), depth + 1, TestSupport::eventWaitMs);
            if (waitForSlide)
                QTRY_VERIFY_WITH_TIMEOUT(idle(), TestSupport::eventWaitMs);
        };
        for (qsizetype i = 0; i < rows.size(); ++i) {
            open(rows.at(i), settled || i + 1 < rows.size());
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(stack->property("depth").toInt(), rows.size() + 1);

        if (byEscape)
            QTest::keyClick(&s.window, Qt::Key_Escape);
        else
            QTest::mouseClick(&s.window, Qt::LeftButton, {}, QPoint(s.window.width() / 2, 10));
        QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("settings")), TestSupport::eventWaitMs);
        openSettings(s);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(idle(), TestSupport::eventWaitMs);
        QCOMPARE(stack->property("depth").toInt(), 1);
        QQuickItem *first = top();
        QCOMPARE(first->objectName(), QStringLiteral("settingsPage"));
        // Shown whole, where the stack is, with its bar and rows.
        QVERIFY(first->isVisible());
        QCOMPARE(first->opacity(), 1.0);
        QCOMPARE(first->position(), QPointF());
        QCOMPARE(s.sceneRect(first), s.sceneRect(stack));
        QVERIFY(first->findChild<QQuickItem *>(QStringLiteral("actionButton"))->isVisible());
        auto *list = first->findChild<QQuickItem *>(QStringLiteral("settingsList"));
        QVERIFY(list && s.sceneRect(stack).contains(s.sceneRect(list)) && list->height() > 0);
        for (const char *name : {"emailRow", "dataControlsRow", "colorSchemeRow", "signOutRow"}) {
            QQuickItem *row = first->findChild<QQuickItem *>(QLatin1String(name));
            QVERIFY2(row && row->isVisible() && row->height() > 0, name);
        }
        // And it works: a row opens its page again.
        open(QStringLiteral("dataControlsRow"), true);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(top()->position(), QPointF());
        QVERIFY(top()->isVisible());
    }

    // A right click on a chat in the history opens the chat's menu over the history, which stays
    // open; it does not open the chat.
    void aRightClickInTheHistoryOpensTheChatsMenuOnly() {
        RenderedMainScreen s;
        QJsonArray items;
        for (int i = 0; i < 3; ++i)
            items.append(QJsonObject{{"id", QStringLiteral("C%1").arg(i)},
                                     {"title", QStringLiteral("Chat %1").arg(i)},
                                     {"create_time", "2026-03-18T10:00:00.000Z"},
                                     {"update_time", "2026-03-18T10:00:00.000Z"}});
        s.f.transport->route(
            QStringLiteral("/conversations"),
            QJsonDocument(QJsonObject{{"items", items}, {"total", 3}, {"limit", 20}, {"offset", 0}})
                .toJson());
        QVERIFY(s.open());
        s.openHistory();
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("history")), TestSupport::eventWaitMs);
        QQuickItem *list = s.item(QStringLiteral("historyList"));
        QVERIFY(list);
        QQuickItem *row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                    if (child->property("conversationId").toString() == QLatin1String("C0"))
                        row = child;
                }
                return row != nullptr;
            }(),
            TestSupport::eventWaitMs);
        QTest::mouseClick(&s.window, Qt::RightButton, {}, s.sceneRect(row).center().toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("historyMenu")), TestSupport::eventWaitMs);
        drainEvents();
        QVERIFY(s.isOpen(QStringLiteral("history")));
        QVERIFY(s.root->conversationViewModel()->isNewThread());
    }

    // A swipe writes the index and the index moves the pages; an index outside the pages is ignored.
    // A new chat types the product name on the app's clock, its caret in a dark brand colour on the
    // light scheme and a light one on the dark scheme, drawn again when the scheme changes; the text
    // shown takes the new scheme's foreground at once. A stored chat types nothing when the
    // greeting's time comes: the label is hidden there, and its frames would run unseen.
    void aNewChatTypesTheProductNameWithABrandCaret_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new chat") << false;
        QTest::newRow("stored chat") << true;
    }
    void aNewChatTypesTheProductNameWithABrandCaret() {
        QFETCH(bool, stored);
        const auto restore = qScopeGuard(
            [] { Styleguide::Appearance::shared()->setPreferredScheme(Styleguide::Appearance::System); });
        Styleguide::Appearance::shared()->setPreferredScheme(Styleguide::Appearance::Light);
        RenderedMainScreen s;
        if (stored)
            s.storeTrip();
        QVERIFY(s.open());
        QQuickItem *logo = s.item(QStringLiteral("logo"));
        QVERIFY(logo);
        QCOMPARE(logo->property("typing").value<QObject *>(), s.root->conversationViewModel()->logo());
        if (stored) {
            // The area's greeting timer, the only one of 300 ms, has come and gone.
            const QList<QObject *> children = s.item(QStringLiteral("conversationArea"))->children();
            const auto greetingTimer = std::find_if(children.cbegin(), children.cend(), [](QObject *child) {
                return child->property("interval").toInt() == 300;
            });
            QVERIFY(greetingTimer != children.cend());
            QTRY_VERIFY_WITH_TIMEOUT(!(*greetingTimer)->property("running").toBool(),
                                     TestSupport::eventWaitMs);
            drainEvents();
            QCOMPARE(logo->property("greeting").toString(), QString());
            QVERIFY(!logo->property("moving").toBool());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(logo->property("greeting").toString(), QStringLiteral("Vantrel"),
                                  TestSupport::eventWaitMs);
        for (int ms = 0; ms < 1500; ++ms) {
            s.f.sharedClock->advance(std::chrono::milliseconds(1));
            QCoreApplication::processEvents();
        }
        QCOMPARE(logo->property("text").toString(), QStringLiteral("Vantrel"));

        const auto tones = [](Styleguide::BrandTone tone) {
            const std::vector<QColor> list = Styleguide::brandList(tone);
            return QList<QColor>(list.begin(), list.end());
        };
        const auto caret = [logo] { return logo->property("caretColor").value<QColor>(); };
        QVERIFY(tones(Styleguide::BrandTone::dark).contains(caret()));
        const auto foreground = [] {
            return Styleguide::Appearance::shared()
                ->colors()
                ->value(QStringLiteral("appForeground"))
                .value<QColor>();
        };
        const auto unitColors = [logo] {
            QSet<QRgb> colors;
            for (QQuickItem *child : logo->childItems())
                if (child->objectName() == QLatin1String("unit"))
                    colors << child->property("color").value<QColor>().rgba();
            return colors;
        };
        const QColor light = foreground();
        QCOMPARE(unitColors(), QSet<QRgb>{light.rgba()});
        Styleguide::Appearance::shared()->setPreferredScheme(Styleguide::Appearance::Dark);
        QVERIFY(tones(Styleguide::BrandTone::light).contains(caret()));
        QVERIFY(foreground() != light);
        QCOMPARE(unitColors(), QSet<QRgb>{foreground().rgba()});
    }

    void thePagerBindsItsIndexBothWays() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Vantrel\n"
            "PagingView {\n"
            "  Rectangle { color: 'red' } Rectangle { color: 'green' } Rectangle { color: 'blue' } }",
            QUrl(QStringLiteral("qrc:/PagerTest.qml")));
        QQuickWindow window;
        window.resize(300, 200);
        std::unique_ptr<QQuickItem> pager(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(pager, qPrintable(component.errorString()));
        // Sized once placed, as by the anchors of a page that holds it.
        pager->setParentItem(window.contentItem());
        pager->setSize({300, 200});
        window.show();
        window.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // A swipe to the left shows the next page and writes the index.
        const QPoint start(250, 100);
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(&window, start - QPoint(200 * i / 12, 0), 16);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, start - QPoint(200, 0), 16);
        QTRY_COMPARE_WITH_TIMEOUT(pager->property("currentIndex").toInt(), 1, TestSupport::eventWaitMs);
        QCOMPARE(pager->property("pageIndex").toInt(), 1);

        struct Step {
            int set;
            int shown;
        };
        for (const Step step : {Step{2, 2}, Step{3, 2}, Step{-1, 2}, Step{0, 0}}) {
            pager->setProperty("pageIndex", step.set);
            QCOMPARE(pager->property("currentIndex").toInt(), step.shown);
        }
    }
};

VANTREL_GUI_TEST_CLASS(MainScreenTest)
#include "MainScreenTest.moc"
