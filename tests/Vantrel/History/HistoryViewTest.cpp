// The history rendered offscreen over its view model, the repository and coordinators real and the
// backend scripted, acted on with the mouse: the list or, as the model says, "No chats" or "Chat
// History is off." in its place (the empty list without a model), the pull that refreshes past 80
// pixels and is armed again at the top, no paging while searching, "No results" for a search that
// matches nothing, a tap that opens and closes, the position kept for the next opening, the
// search's keyboard inset, swipe deletion, the row menu (Rename only on the backend, prefilled as
// the title state says) with its live preview, and rows, cells and coordinators made only for what
// shows.
#include "HistoryBackend.h"
#include "HistoryConversations.h"
#include "Support/Await.h"
#include "Support/FakeConversationMessages.h"
#include "Support/Frames.h"
#include "Vantrel/Main/MainFixture.h"
#include "Vantrel/UI/History/HistoryCellViewModel.h"
#include "Vantrel/UI/History/HistoryListController.h"
#include "Vantrel/UI/History/HistoryListModel.h"
#include "Vantrel/UI/History/HistoryViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace HistoryTest;
using MainTest::MainFixture;
using TarvikTest::drainEvents;
using TestSupport::awaitTask;
using Vantrel::HistoryViewModel;

namespace {

// The history view in a phone-sized window over a view model of the fixture's services.
struct HistoryScreen {
    MainFixture f;
    HistoryBackend backend;
    TestSupport::FakeConversationMessages messages;
    std::unique_ptr<HistoryViewModel> history;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;

    HistoryScreen() {
        backend.serve(*f.transport);
        f.services.override(Vantrel::messagesViewModelFactoryKey,
                            std::make_shared<Vantrel::ConversationViewModel::MessagesViewModelFactory>(
                                [this](const Vantrel::ConversationViewModel::CoordinatorPtr &coordinator) {
                                    return new Vantrel::ConversationMessages(
                                        messages.dependencies(),
                                        Vantrel::MessagesConversation::of(coordinator));
                                }));
        f.sharedClock->advance(std::chrono::milliseconds(berlin(2026, 3, 18).toMSecsSinceEpoch() -
                                                         f.sharedClock->now().toMSecsSinceEpoch()));
    }

    void listed(int n) {
        for (int i = 0; i < n; ++i)
            backend.list.append({QStringLiteral("C%1").arg(i), QStringLiteral("Chat %1").arg(i),
                                 berlin(2026, 3, 18, 11).addSecs(-600 * i)});
    }

    // Without a model, the view shows as it does when its model could not be made.
    bool open(QSize size = {390, 844}, bool withModel = true) {
        if (withModel)
            history = std::make_unique<HistoryViewModel>(HistoryViewModel::Dependencies::resolve(f.services));
        awaitTask(f.repository->refreshConversationList());
        drainEvents();
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(size);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/HistoryView.qml")));
        view.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("viewModel"), QVariant::fromValue(history.get())}})));
        if (!view) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        view->setParentItem(window.contentItem());
        view->setSize(size);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        QMetaObject::invokeMethod(view.get(), "opening");
        QMetaObject::invokeMethod(view.get(), "shown");
        frames();
        return true;
    }

    void frames(int n = 4) {
        for (int i = 0; i < n; ++i) {
            QVERIFY(TestSupport::renderFrame(window));
            drainEvents();
        }
    }

    QQuickItem *item(const QString &name) const {
        for (QObject *root :
             {static_cast<QObject *>(view.get()), static_cast<QObject *>(window.contentItem())}) {
            if (auto *found = root->findChild<QQuickItem *>(name))
                return found;
        }
        return nullptr;
    }
    QObject *object(const QString &name) const {
        if (QObject *found = view->findChild<QObject *>(name))
            return found;
        return window.contentItem()->findChild<QObject *>(name);
    }
    QQuickItem *list() const { return item(QStringLiteral("historyList")); }
    qreal overshoot() const {
        return list()->property("contentY").toReal() - list()->property("originY").toReal();
    }
    qsizetype pageRequests() const {
        return f.transport->requestsTo(QStringLiteral("/conversations")).size();
    }

    // The rows the list has made (its delegates are visual children of its content item only).
    QList<QQuickItem *> rows() const {
        QList<QQuickItem *> found;
        for (QQuickItem *child : list()->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (child->property("swipe").isValid() && child->property("conversationId").isValid())
                found << child;
        }
        return found;
    }
    QQuickItem *row(const QString &conversationId) const {
        for (QQuickItem *candidate : rows()) {
            if (candidate->property("conversationId").toString() == conversationId)
                return candidate;
        }
        return nullptr;
    }
    int rowCount() const { return int(rows().size()); }
    static QQuickItem *visualChild(QQuickItem *root, const QString &name) {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = visualChild(child, name))
                return found;
        }
        return nullptr;
    }
    QPoint centre(QQuickItem *it) const {
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    }

    // Drags the list down from its top by whole pixels until it stands at least `pull` pixels past
    // its top, then lets go.
    bool pullTo(qreal pull) {
        const QPoint start = centre(list()) - QPoint(0, int(list()->height() / 3));
        QTest::mousePress(&window, Qt::LeftButton, {}, start);
        int dy = 0;
        while (overshoot() > -pull && dy < 400) {
            ++dy;
            QTest::mouseMove(&window, start + QPoint(0, dy), 4);
        }
        const bool reached = overshoot() <= -pull;
        // Held still first, so that letting go does not flick the list further: the list takes its
        // speed from the real times of the last moves.
        QTest::qWait(300);
        QTest::mouseRelease(&window, Qt::LeftButton, {}, start + QPoint(0, dy), 4);
        return reached;
    }
    // Lets the list come back to rest.
    void settle() {
        QTRY_VERIFY_WITH_TIMEOUT(!list()->property("moving").toBool(), TestSupport::eventWaitMs);
        frames();
    }
};

// Notes the current conversation when the history asks to close.
class CloseProbe : public QObject {
    Q_OBJECT

public:
    explicit CloseProbe(std::shared_ptr<Vantrel::ConversationContext> context)
        : context_(std::move(context)) {}
    QStringList currentAtClose;

public slots:
    void closed() { currentAtClose << context_->currentCoordinator()->conversation().id; }

private:
    std::shared_ptr<Vantrel::ConversationContext> context_;
};

} // namespace

class HistoryViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    // A short pull does nothing; a long one refreshes once however far it goes. The trigger reads
    // the overshoot: past 80 pixels, once per pull, armed again only back at the top.
    void aPullPastEightyRefreshesOnce() {
        HistoryScreen s;
        s.listed(5);
        QVERIFY(s.open());
        const qsizetype before = s.pageRequests();
        QVERIFY(s.pullTo(40));
        s.settle();
        QCOMPARE(s.pageRequests(), before);

        QVERIFY(s.pullTo(160));
        s.settle();
        QCOMPARE(s.pageRequests(), before + 1);
        QVERIFY(!s.history->controller()->refreshing());

        Vantrel::HistoryListController &controller = *s.history->controller();
        controller.scrolled(-80);
        drainEvents();
        QCOMPARE(s.pageRequests(), before + 1);
        controller.scrolled(-81);
        controller.scrolled(-120);
        drainEvents();
        QCOMPARE(s.pageRequests(), before + 2);
        controller.scrolled(-10);
        controller.scrolled(-90);
        drainEvents();
        QCOMPARE(s.pageRequests(), before + 2);
        controller.scrolled(0);
        controller.scrolled(-81);
        drainEvents();
        QCOMPARE(s.pageRequests(), before + 3);
    }

    // Searching, the list never pages; without a search, the last row coming into view does.
    void aSearchNeverPages() {
        HistoryScreen s;
        s.listed(45);
        QVERIFY(s.open());
        QQuickItem *search = s.item(QStringLiteral("historySearch"));
        search->forceActiveFocus();
        QCOMPARE(s.f.eventNames().count(QStringLiteral("iOS: Thread: Begin Search")), 1);
        search->setProperty("text", QStringLiteral("Chat"));
        s.frames();
        const qsizetype before = s.pageRequests();
        QMetaObject::invokeMethod(s.list(), "positionViewAtEnd");
        s.frames();
        QCOMPARE(s.pageRequests(), before);

        search->setProperty("text", QString());
        s.frames();
        QMetaObject::invokeMethod(s.list(), "positionViewAtBeginning");
        s.frames();
        QMetaObject::invokeMethod(s.list(), "positionViewAtEnd");
        s.frames();
        QCOMPARE(s.pageRequests(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(s.history->conversations().size(), 40, TestSupport::eventWaitMs);
    }

    // The model says what shows: the list; "No chats", whose button starts a new chat; "Chat History
    // is off.", whose button turns it on. Without a model the list shows, empty, without a script
    // error.
    void theListOrItsPlaceFollowsTheModel_data() {
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<bool>("historyEnabled");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("signal");
        QTest::newRow("list") << true << true << 2 << QString() << QString() << QString();
        QTest::newRow("no chats") << true << true << 0 << QStringLiteral("No chats")
                                  << QStringLiteral("Start new chat") << QStringLiteral("startNewChat");
        QTest::newRow("history off") << true << false << 2 << QStringLiteral("Chat History is off.")
                                     << QStringLiteral("Turn on") << QStringLiteral("turnOnHistory");
        QTest::newRow("no model") << false << true << 2 << QString() << QString() << QString();
    }
    void theListOrItsPlaceFollowsTheModel() {
        QFETCH(bool, withModel);
        QFETCH(bool, historyEnabled);
        QFETCH(int, listed);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QFETCH(QString, signal);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("TypeError|ReferenceError|Unable to assign")));
        HistoryScreen s;
        s.listed(listed);
        s.f.settings->setHistoryEnabled(historyEnabled);
        QVERIFY(s.open({390, 844}, withModel));
        QCOMPARE(s.list()->isVisible(), title.isEmpty());
        QCOMPARE(s.item(QStringLiteral("historySearch"))->isVisible(), title.isEmpty());
        QCOMPARE(s.item(QStringLiteral("emptyHistory"))->isVisible(), !title.isEmpty());
        if (title.isEmpty()) {
            QCOMPARE(s.list()->property("count").toInt(), withModel ? listed : 0);
            return;
        }
        QCOMPARE(s.item(QStringLiteral("emptyHistoryTitle"))->property("text").toString(), title);
        QQuickItem *action = s.item(QStringLiteral("emptyHistoryButton"));
        QCOMPARE(action->property("text").toString(), button);
        QSignalSpy startNewChat(s.view.get(), SIGNAL(startNewChat()));
        QSignalSpy turnOnHistory(s.view.get(), SIGNAL(turnOnHistory()));
        QTest::mouseClick(&s.window, Qt::LeftButton, {}, s.centre(action));
        QCOMPARE(startNewChat.size(), signal == QStringLiteral("startNewChat") ? 1 : 0);
        QCOMPARE(turnOnHistory.size(), signal == QStringLiteral("turnOnHistory") ? 1 : 0);
    }

    // A search that matches nothing says so over the empty list; one that matches, or none, does not.
    void aSearchWithoutMatchesSaysNoResults() {
        HistoryScreen s;
        s.listed(3);
        QVERIFY(s.open());
        QQuickItem *search = s.item(QStringLiteral("historySearch"));
        QQuickItem *noResults = s.item(QStringLiteral("noSearchResults"));
        QVERIFY(noResults);
        QVERIFY(!noResults->isVisible());
        const std::pair<QString, int> searches[] = {{QStringLiteral("zebra"), 0},
                                                    {QStringLiteral("Chat 1"), 1},
                                                    {QStringLiteral("zebra"), 0},
                                                    {QString(), 3}};
        for (const auto &[text, rows] : searches) {
            search->setProperty("text", text);
            QTRY_COMPARE_WITH_TIMEOUT(s.list()->property("count").toInt(), rows, TestSupport::eventWaitMs);
            s.frames();
            QCOMPARE(noResults->isVisible(), rows == 0);
        }
    }

    // The keyboard that comes up for the search lifts the list's end above it, and goes back down
    // with it; the list places itself in the window for the keyboard's frame.
    void theSearchKeyboardLiftsTheListEnd() {
        HistoryScreen s;
        s.listed(5);
        QVERIFY(s.open());
        s.item(QStringLiteral("historySearch"))->forceActiveFocus();
        const auto keyboard = [&s](bool showing) {
            s.f.keyboard->send(
                {showing,
                 {{QLatin1String(Styleguide::KeyboardInfoKey::frameEnd), QRectF(0, 544, 390, 300)},
                  {QLatin1String(Styleguide::KeyboardInfoKey::animationDuration), 0.05}}});
        };
        keyboard(true);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->property("bottomMargin").toReal(), 300.0,
                                  TestSupport::eventWaitMs);
        keyboard(false);
        QTRY_COMPARE_WITH_TIMEOUT(s.list()->property("bottomMargin").toReal(), 0.0, TestSupport::eventWaitMs);
    }

    // A tap opens the conversation, then closes the history.
    void aTapSelectsThenCloses() {
        HistoryScreen s;
        s.listed(3);
        QVERIFY(s.open());
        QVERIFY(s.f.eventNames().contains(QStringLiteral("iOS: Navigation: History")));
        CloseProbe probe(s.f.context);
        connect(s.view.get(), SIGNAL(closeClicked()), &probe, SLOT(closed()));
        QQuickItem *row = s.row(QStringLiteral("C1"));
        QVERIFY(row);
        QTest::mouseClick(&s.window, Qt::LeftButton, {}, s.centre(row));
        QCOMPARE(probe.currentAtClose, QStringList{"C1"});
        QCOMPARE(s.f.eventNames().count(QStringLiteral("iOS: Thread: Load Thread")), 1);
    }

    // Closed scrolled down, the list opens again at the same row and offset; closed at its top, at
    // the top.
    void theListReopensWhereItWas() {
        HistoryScreen s;
        s.listed(20);
        QVERIFY(s.open());
        QQuickItem *list = s.list();
        list->setProperty("contentY", list->property("originY").toReal() + 250);
        s.frames();
        QMetaObject::invokeMethod(s.view.get(), "closing");
        const int remembered = s.history->controller()->rememberedRow();
        QVERIFY(remembered > 0);
        const qreal offset = s.history->controller()->rememberedOffset();
        list->setProperty("contentY", list->property("originY").toReal());
        s.frames();
        QMetaObject::invokeMethod(s.view.get(), "opening");
        s.frames();
        QCOMPARE(s.overshoot(), 250.0);
        QMetaObject::invokeMethod(s.view.get(), "closing");
        QCOMPARE(s.history->controller()->rememberedRow(), remembered);
        QCOMPARE(s.history->controller()->rememberedOffset(), offset);

        list->setProperty("contentY", list->property("originY").toReal());
        s.frames();
        QMetaObject::invokeMethod(s.view.get(), "closing");
        QCOMPARE(s.history->controller()->rememberedRow(), -1);
    }

    // A swipe reveals Delete, which deletes only when tapped: the row goes at once on success and
    // stays, closed again, on failure.
    void swipeDeletion_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }
    void swipeDeletion() {
        QFETCH(bool, succeeds);
        HistoryScreen s;
        s.listed(3);
        QVERIFY(s.open());
        s.f.transport->route(QStringLiteral("/conversation/C1"), succeeds
                                                                     ? QByteArray("{\"success\": true}")
                                                                     : QByteArray("{\"success\": false}"));
        QQuickItem *row = s.row(QStringLiteral("C1"));
        QVERIFY(row);
        const QPoint start = s.centre(row);
        QTest::mousePress(&s.window, Qt::LeftButton, {}, start);
        for (int dx = 1; dx <= 300; dx += 10)
            QTest::mouseMove(&s.window, start - QPoint(dx, 0), 4);
        QTest::mouseRelease(&s.window, Qt::LeftButton, {}, start - QPoint(300, 0), 4);
        s.frames(10);
        // A full swipe deletes nothing.
        QCOMPARE(s.history->listModel()->rowCount(), 3);
        QQuickItem *deleteButton = HistoryScreen::visualChild(row, QStringLiteral("swipeDelete"));
        QVERIFY(deleteButton);
        // The swipe slides open over several frames; Delete takes a click only once it is out.
        auto *swipe = row->property("swipe").value<QObject *>();
        QVERIFY(swipe);
        QTRY_VERIFY_WITH_TIMEOUT(swipe->property("complete").toBool(), TestSupport::eventWaitMs);
        QSignalSpy finished(s.history.get(), &HistoryViewModel::swipeDeleteFinished);
        QTest::mouseClick(&s.window, Qt::LeftButton, {}, s.centre(deleteButton));
        // The answer can come while the click's events are still being processed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::eventWaitMs);
        s.frames();
        QCOMPARE(s.history->listModel()->rowCount(), succeeds ? 2 : 3);
        QCOMPARE(s.history->listModel()->rowOf(QStringLiteral("C1")), succeeds ? -1 : 1);
        if (!succeeds)
            QTRY_COMPARE_WITH_TIMEOUT(
                row->property("swipe").value<QObject *>()->property("position").toReal(), 0.0,
                TestSupport::eventWaitMs);
    }

    // A right click opens the row's menu over its preview, which asks for the whole conversation as
    // it shows; Rename is offered only on the backend and starts as the title state says.
    void theMenuPreviewsAndRenames() {
        HistoryScreen s;
        s.listed(2);
        s.backend.list[0].title.reset();
        s.f.transport->route(QStringLiteral("/conversation/C1"), QByteArray(R"({
            "title": "Chat 1", "create_time": 1, "update_time": 2, "current_node": "m2",
            "mapping": {"root": {"id": "root", "children": ["m1"]},
                        "m1": {"id": "m1", "parent": "root", "children": ["m2"],
                               "message": {"id": "m1", "author": {"role": "user"},
                                           "content": {"content_type": "text", "parts": ["Where to eat?"]}}},
                        "m2": {"id": "m2", "parent": "m1", "children": [],
                               "message": {"id": "m2", "author": {"role": "assistant"},
                                           "content": {"content_type": "text", "parts": ["By the river."]}}}}})"));
        QVERIFY(s.open());
        awaitTask(s.f.repository->update(TarvikTest::newConversation(QStringLiteral("L-1")), false));
        s.frames();

        const auto menuFor = [&](const QString &id) {
            QQuickItem *row = s.row(id);
            QVERIFY(row);
            QTest::mouseClick(&s.window, Qt::RightButton, {}, s.centre(row));
            s.frames();
            QTRY_VERIFY_WITH_TIMEOUT(s.object(QStringLiteral("historyMenu"))->property("opened").toBool(),
                                     TestSupport::eventWaitMs);
        };
        const auto closeMenu = [&] {
            QMetaObject::invokeMethod(s.object(QStringLiteral("historyMenu")), "close");
            QTRY_VERIFY_WITH_TIMEOUT(
                !s.object(QStringLiteral("historyPreview"))->property("visible").toBool(),
                TestSupport::eventWaitMs);
        };

        // Not on the backend: Delete alone.
        menuFor(QStringLiteral("L-1"));
        QVERIFY(!s.item(QStringLiteral("historyRename"))->isVisible());
        QVERIFY(s.item(QStringLiteral("historyDelete"))->isVisible());
        closeMenu();

        // The preview asks for the whole conversation and shows it.
        menuFor(QStringLiteral("C1"));
        QVERIFY(s.object(QStringLiteral("historyPreview"))->property("visible").toBool());
        QCOMPARE(s.f.transport->requestsTo(QStringLiteral("/conversation/C1")).size(), 1);
        QVERIFY(s.item(QStringLiteral("historyRename"))->isVisible());
        s.item(QStringLiteral("historyRename"))
            ->metaObject()
            ->invokeMethod(s.item(QStringLiteral("historyRename")), "triggered");
        s.frames();
        QCOMPARE(s.object(QStringLiteral("historyRenameAlert"))->property("fieldText").toString(),
                 QStringLiteral("Chat 1"));
        QMetaObject::invokeMethod(s.object(QStringLiteral("historyRenameAlert")), "close");
        s.frames();

        menuFor(QStringLiteral("C0"));
        QMetaObject::invokeMethod(s.item(QStringLiteral("historyRename")), "triggered");
        s.frames();
        QCOMPARE(s.object(QStringLiteral("historyRenameAlert"))->property("fieldText").toString(),
                 QStringLiteral("New Chat"));
    }

    // A row's one-line preview of a message of several lines shows more of it when the window widens
    // again after it narrowed, as a single line does.
    void aPreviewFollowsTheWidth() {
        HistoryScreen s;
        s.backend.list.append(
            {QStringLiteral("C0"), QStringLiteral("Chat"), berlin(2026, 3, 18, 11),
             QStringLiteral("A first line long enough to be cut short in a narrow window of "
                            "the phone\n\nand a second paragraph")});
        QVERIFY(s.open({330, 844}));
        QQuickItem *row = s.row(QStringLiteral("C0"));
        QVERIFY(row);
        QQuickItem *preview = HistoryScreen::visualChild(row, QStringLiteral("rowSecondary"));
        QVERIFY(preview);
        QTRY_VERIFY(preview->property("text").toString().startsWith(QStringLiteral("A first line")));
        const qreal narrow = preview->property("contentWidth").toReal();
        for (const int width : {200, 600}) {
            s.window.resize(width, 844);
            s.view->setWidth(width);
            s.frames();
        }
        QVERIFY2(
            preview->property("contentWidth").toReal() > narrow + 100,
            qPrintable(
                QStringLiteral("%1 after %2").arg(preview->property("contentWidth").toReal()).arg(narrow)));
    }

    // Of 5,000 conversations the list makes rows, cell view models and coordinators only for those
    // that show and the few it keeps ready.
    void onlyShownRowsAreMade() {
        HistoryScreen s;
        s.listed(5000);
        // One page holding them all, as a cache of that size would give.
        s.backend.pageSizeOverride = 5000;
        QVERIFY(s.open());
        QCOMPARE(s.history->listModel()->rowCount(), 5000);
        const int rows = s.rowCount();
        QVERIFY2(rows > 5 && rows < 40, qPrintable(QString::number(rows)));
        QCOMPARE(s.history->cellViewModelCount(), rows);
        int coordinators = 0;
        for (int i = 0; i < 5000; ++i)
            coordinators += s.f.provider->coordinator(QStringLiteral("C%1").arg(i)) != nullptr;
        QCOMPARE(coordinators, rows);
    }
};

VANTREL_GUI_TEST_CLASS(HistoryViewTest)
#include "HistoryViewTest.moc"
