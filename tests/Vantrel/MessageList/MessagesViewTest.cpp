// The messages view rendered offscreen with its real rows over a fake coordinator, at 390 x 844 and
// 1024 x 768: pinned after a load (above the suggestions, which hide what scrolls under them), a streamed
// reply keeps its top and its row, an error row pinned, the composer untouched by streaming with Stop in its
// slot, edge swipes once per gesture, the voice panel's three places and its transcript in a focused
// composer, the focus request, requests going up, a scroll to a message.
#include "MessagesViewFixture.h"
#include "Styleguide/NamedColors.h"
#include "Support/LineBreaks.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"
#include "Vantrel/UI/MessageRows/MessageHeaderLook.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QImage>
#include <QJSValue>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>

#include <cstring>

using namespace MessageListTesting;

namespace {

// The message rows a screen reader reaches below an interface.
int reachableRows(QAccessibleInterface *parent) {
    int count = 0;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (QAccessibleInterface *child = parent->child(i); child && !child->state().invisible)
            count += (child->object()->property("messageId").isValid() ? 1 : 0) + reachableRows(child);
    return count;
}

// What the window shows of the message list's rows: above the composer, and left of the scroll bar
// (which flashes after a scroll).
QImage grabbedRows(Fixture &f) {
    const int composerTop = int(f.list()->height() - f.list()->property("bottomMargin").toDouble());
    return f.window.grabWindow().copy(0, 0, f.window.width() - 24, composerTop);
}

// The first row, from the top, where two images of one size differ; -1 when they are the same.
int firstDifferentRow(const QImage &a, const QImage &b) {
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0)
            return y;
    }
    return -1;
}

// The document of the text or code the first item view of a row's Markdown shows; null before it
// is made.
QTextDocument *firstItemDocument(QQuickItem *row) {
    auto *markdown = row ? row->property("markdownView").value<QQuickItem *>() : nullptr;
    QObject *itemViews = markdown ? markdown->property("itemViews").value<QObject *>() : nullptr;
    QQuickItem *itemView = nullptr;
    if (itemViews)
        QMetaObject::invokeMethod(itemViews, "itemAt", Q_RETURN_ARG(QQuickItem *, itemView), Q_ARG(int, 0));
    auto *edit = itemView ? itemView->property("textEdit").value<QQuickItem *>() : nullptr;
    auto *document = edit ? edit->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    return document ? document->textDocument() : nullptr;
}

} // namespace
using std::chrono::milliseconds;
using Tarvik::ConversationState;

class MessagesViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RenderedView::useSoftwareRendering(); }
    // The code blocks' highlighter lives for the process; it ends while the application still does.
    void cleanupTestCase() { TVKMarkdown::endSharedCodeHighlighter(); }

    // With follow-up suggestions the end rests above their strip, which hides what scrolls under it.
    void aLoadedConversationRestsAtItsEnd_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("suggested");
        for (const auto &[name, size] :
             {std::pair{"phone", QSize(390, 844)}, std::pair{"wide", QSize(1024, 768)}}) {
            QTest::addRow("%s", name) << size << false;
            QTest::addRow("%s, suggestions", name) << size << true;
        }
    }
    void aLoadedConversationRestsAtItsEnd() {
        QFETCH(QSize, size);
        QFETCH(bool, suggested);
        Fixture f(size);
        QVERIFY(f.view);
        f.show(conversation(30));
        if (suggested)
            f.fake->suggestions.set({QStringLiteral("Tell me more"), QStringLiteral("Why?")});
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(f.scroller()->distanceToBottom()) < 1, TestSupport::eventWaitMs);
        QCOMPARE(f.scroller()->lockName(), QStringLiteral("bottom"));
        QQuickItem *strip = f.item("strip");
        QTRY_COMPARE_WITH_TIMEOUT(strip->isVisible(), suggested, TestSupport::eventWaitMs);
        if (!suggested)
            return;
        f.frames();
        QQuickItem *last = f.row(29);
        QVERIFY(last);
        const QRectF stripArea = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
        QVERIFY(last->mapToScene(QPointF(0, last->height())).y() <= stripArea.top());
        // Scrolled so that the reply's end runs under the strip, the strip's empty part beside its
        // buttons shows only its background, the scheme's.
        const QColor schemeBackground = Styleguide::namedColor(u"AppBackground", false);
        QQuickItem *lastButton = Fixture::find(strip, QStringLiteral("suggestion1"), {});
        QVERIFY(lastButton);
        f.list()->setProperty("contentY", f.list()->property("contentY").toDouble() - 60);
        const QImage grab = f.window.grabWindow();
        const QRect empty =
            QRectF(QPointF(lastButton->mapToScene(QPointF(lastButton->width(), 0)).x() + 2, stripArea.top()),
                   stripArea.bottomRight())
                .toAlignedRect() &
            grab.rect();
        QVERIFY(empty.width() > 20);
        int shown = 0;
        for (int y = empty.top(); y <= empty.bottom(); ++y)
            for (int x = empty.left(); x <= empty.right(); ++x)
                shown += grab.pixelColor(x, y).rgb() != schemeBackground.rgb();
        QCOMPARE(shown, 0);
        QQuickItem *background = Fixture::find(strip, QStringLiteral("stripBackground"), {});
        QVERIFY(background);
        QCOMPARE(background->property("color").value<QColor>(), schemeBackground);
    }

    // A sent prompt's reply grows under the last-item-top lock: its top stays at the top of the
    // visible area once it is taller than the view, its row is the same item all along, and the
    // composer's text and selection are untouched while Stop stands in the send button's place.
    void aStreamedReplyKeepsItsTopAndItsRow_data() { addSizeRows(); }
    void aStreamedReplyKeepsItsTopAndItsRow() {
        QFETCH(QSize, size);
        Fixture f(size);
        QVERIFY(f.view);
        f.show(conversation(20));
        f.messages->composer()->setText(QStringLiteral("a draft"));
        f.field()->setProperty("cursorPosition", 3);
        auto list = conversation(20);
        list << message("p", Message::Role::user, "Tell me about lenses")
             << message("r", Message::Role::assistant, Message::typingIndicator(), false);
        f.show(list, ConversationState::awaitingResponse());
        QQuickItem *replyRow = f.row(21);
        QVERIFY(replyRow);
        QTRY_COMPARE_WITH_TIMEOUT(f.item("composer")->findChild<QQuickItem *>("stopGenerating") != nullptr ||
                                      f.messages->controller()->trailingItem() ==
                                          Vantrel::MessageListController::TrailingItem::StopButton,
                                  true, TestSupport::eventWaitMs);
        QString text;
        for (int i = 0; i < 200 && replyRow->height() < f.list()->height() + 200; ++i) {
            text += QStringLiteral("The lens gathers light into one beam, sentence %1. ").arg(i);
            if (i % 5 == 4)
                text += QStringLiteral("\n\n");
            list.last() = message("r", Message::Role::assistant, text, false);
            f.fake->state.set(ConversationState::receivingResponse());
            f.fake->messages.set(Tarvik::MessageList(list));
            f.frames(2);
            if (replyRow->height() > f.list()->height())
                QTRY_VERIFY2_WITH_TIMEOUT(std::abs(f.rowTop(21)) <= 1,
                                          qPrintable(QString::number(f.rowTop(21))),
                                          TestSupport::eventWaitMs);
        }
        QVERIFY(replyRow->height() > f.list()->height());
        QCOMPARE(f.row(21), replyRow);
        // A drag started now carries the reply as it stands.
        QCOMPARE(replyRow->property("dragTextOf").value<QJSValue>().call().toString(),
                 Vantrel::MessageDisplay::displayText(list.last()));
        QCOMPARE(f.messages->composer()->text(), QStringLiteral("a draft"));
        QCOMPARE(f.field()->property("cursorPosition").toInt(), 3);
        list.last() = message("r", Message::Role::assistant, text, true);
        f.show(list, ConversationState::ready());
        QCOMPARE(f.messages->controller()->trailingItem(),
                 Vantrel::MessageListController::TrailingItem::None);
        // Nothing stands over the send button.
        QVERIFY(!f.find(QStringLiteral("stopGenerating"))->isVisible());
    }

    // A reply far taller than the view, pinned at its end: only its item views in the list's visible
    // area are drawn, so a frame walks what shows of it, not the whole reply.
    void aLongReplyDrawsOnlyWhatShows() {
        Fixture f;
        QVERIFY(f.view);
        QString text;
        for (int i = 0; i < 60; ++i)
            text +=
                QStringLiteral("The keeper's log, night %1:\n\n```\nlamp turned until dawn\n```\n\n").arg(i);
        auto list = conversation(2);
        list << message("r", Message::Role::assistant, text);
        f.show(list);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(f.scroller()->distanceToBottom()) < 1, TestSupport::eventWaitMs);
        QQuickItem *reply = f.row(2);
        QVERIFY(reply);
        QVERIFY(reply->height() > 3 * f.list()->height());
        QObject *itemViews =
            reply->property("markdownView").value<QQuickItem *>()->property("itemViews").value<QObject *>();
        const int count = itemViews->property("count").toInt();
        QVERIFY2(count >= 60, qPrintable(QString::number(count)));
        const auto isShown = [&](int i) {
            bool shown = false;
            QMetaObject::invokeMethod(itemViews, "isShown", Q_RETURN_ARG(bool, shown), Q_ARG(int, i));
            return shown;
        };
        QTRY_VERIFY_WITH_TIMEOUT(isShown(count - 1), TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(0), TestSupport::eventWaitMs);
        int shown = 0;
        for (int i = 0; i < count; ++i)
            shown += isShown(i) ? 1 : 0;
        QVERIFY2(shown < count / 2, qPrintable(QString::number(shown)));

        // Only the item views near what shows stay made; a jump to the reply's middle makes and
        // shows those there again, and the reply keeps its height.
        const auto isMade = [&](int i) {
            QQuickItem *view = nullptr;
            QMetaObject::invokeMethod(itemViews, "itemAt", Q_RETURN_ARG(QQuickItem *, view), Q_ARG(int, i));
            return view != nullptr;
        };
        QVERIFY(!isMade(count / 2));
        const qreal height = reply->height();
        f.view->setProperty("scrollToMessageId", QStringLiteral("r"));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(count / 2), TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown(count - 1), TestSupport::eventWaitMs);
        QCOMPARE(reply->height(), height);
    }

    // A reply, a code block or a prompt that is one run without a break opportunity (a base64 string,
    // a minified line), a reply streamed in: laid out, the line breaker never reads more than 2,048
    // characters ahead for a break (without one it reads the rest of the run for every line, which
    // held the window for seconds at 100,000 characters); the run wraps anywhere, each of its lines
    // full to within a character or two; the text view holds the run's characters in order, and a
    // drag carries the message as it was written.
    void anUnbrokenRunWrapsAnywhere_data() {
        QTest::addColumn<Message::Role>("role");
        QTest::addColumn<QString>("markdown"); // around the run, %1
        QTest::newRow("reply") << Message::Role::assistant << QStringLiteral("%1");
        QTest::newRow("code") << Message::Role::assistant << QStringLiteral("```\n%1\n```");
        QTest::newRow("prompt") << Message::Role::user << QStringLiteral("%1");
    }
    void anUnbrokenRunWrapsAnywhere() {
        QFETCH(Message::Role, role);
        QFETCH(QString, markdown);
        QString run;
        for (int i = 0; run.size() < 4000; ++i)
            run += QStringLiteral("Zm9vYmFy%1").arg(i, 4, 10, QLatin1Char('0'));
        Fixture f;
        QVERIFY(f.view);
        auto list = conversation(2);
        if (role == Message::Role::assistant) {
            list << message("p", Message::Role::user, "Send me the key");
            for (qsizetype length = 1000; length < run.size(); length += 1000) {
                f.show(list + QList<Message>{message("r", role, markdown.arg(run.left(length)), false)},
                       ConversationState::receivingResponse());
            }
        }
        list << message("r", role, markdown.arg(run));
        f.show(list);
        QQuickItem *row = f.row(int(list.size()) - 1);
        QVERIFY(row);
        QTextDocument *document = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((document = firstItemDocument(row)) &&
                                     document->toRawText().remove(QChar(0x200B)) == run,
                                 TestSupport::eventWaitMs);
        QVERIFY(document->size().height() > 0); // laid out
        const QTextLayout &layout = *document->begin().layout();
        QVERIFY(layout.lineCount() > 10);
        const QFont font =
            document->begin().begin().fragment().charFormat().font().resolve(document->defaultFont());
        const QFontMetricsF metrics(font);
        qreal widest = 0;
        for (const QChar c : run.left(12))
            widest = std::max(widest, metrics.horizontalAdvance(c));
        for (int i = 0; i + 1 < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            QVERIFY2(line.naturalTextWidth() <= line.width() &&
                         line.naturalTextWidth() > line.width() - 2 * widest,
                     qPrintable(QStringLiteral("line %1: %2 of %3")
                                    .arg(i)
                                    .arg(line.naturalTextWidth())
                                    .arg(line.width())));
        }
        QCOMPARE(row->property("dragTextOf").value<QJSValue>().call().toString(), markdown.arg(run));
        QVERIFY2(TestSupport::longestUnbroken(document->toRawText()) <= 2048,
                 qPrintable(QString::number(TestSupport::longestUnbroken(document->toRawText()))));
    }

    // The awaited reply's plain-text typing dot gives way to its first Markdown in the row it held,
    // under the reply's id or another one: the row's Markdown view gets the text and its kind in one
    // update, so the text is never compiled as plain text first.
    void theTypingDotGivesWayToTheReplyInOneUpdate_data() {
        QTest::addColumn<QString>("standInId");
        QTest::newRow("the reply's id") << QStringLiteral("r");
        QTest::newRow("another id") << QStringLiteral("stand-in");
    }
    void theTypingDotGivesWayToTheReplyInOneUpdate() {
        QFETCH(QString, standInId);
        Fixture f;
        QVERIFY(f.view);
        auto list = conversation(4);
        list << message("p", Message::Role::user, "Tell me about lenses")
             << message(standInId, Message::Role::assistant, Message::typingIndicator());
        list.last().content = Message::PlainText{Message::typingIndicator()};
        f.show(list, ConversationState::awaitingResponse());
        QQuickItem *row = f.row(5);
        QVERIFY(row);
        auto *view = row->property("markdownView")
                         .value<QQuickItem *>()
                         ->property("viewModel")
                         .value<TVKMarkdown::MarkdownViewModel *>();
        QVERIFY(view && view->isPlainText());
        QSignalSpy updates(view, &TVKMarkdown::MarkdownViewModel::contentChanged);
        list.last() = message("r", Message::Role::assistant, "The **lens** gathers light", false);
        f.show(list, ConversationState::receivingResponse());
        QCOMPARE(f.row(5), row);
        QCOMPARE(updates.count(), 1);
        QVERIFY(!view->isPlainText());
        QCOMPARE(view->text(), Vantrel::MessageDisplay::displayContent(list.last()).text);
    }

    // Each reply's header wears its own model family's colour inside the list.
    void aReplyWearsItsModelFamily() {
        using Family = Message::ModelType;
        Fixture f;
        QVERIFY(f.view);
        const QList<Family> families{Family::qrm4, Family::qrm3_5, Family::qrm4};
        QList<Message> list;
        for (int i = 0; i < families.size(); ++i)
            list << message(QStringLiteral("r%1").arg(i), Message::Role::assistant, "Beams", true, false,
                            families.at(i));
        f.show(list);
        for (int i = 0; i < families.size(); ++i) {
            QQuickItem *row = f.row(i);
            QVERIFY(row);
            QObject *header =
                row->property("header").value<QQuickItem *>()->property("model").value<QObject *>();
            Vantrel::MessageHeaderLook::Author author;
            author.model = families.at(i);
            QCOMPARE(header->property("iconBackground").value<QColor>(),
                     Vantrel::MessageHeaderLook::iconBackground(author, false));
        }
    }

    void anErrorRowAppearsPinned() {
        Fixture f;
        QVERIFY(f.view);
        f.show(conversation(20));
        auto list = conversation(20);
        list << message("p", Message::Role::user, "Tell me about lenses");
        f.show(list, ConversationState::erroredOut(Tarvik::ConversationCoordinatorError(
                         Tarvik::ConversationCoordinatorError::Kind::unknown)));
        QTRY_COMPARE_WITH_TIMEOUT(f.rowCount(), 22, TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(f.scroller()->distanceToBottom()) < 1, TestSupport::eventWaitMs);
        QVERIFY(f.row(21));
    }

    // Fault: a swipe's handler acted on every update of the gesture. One swipe, one request.
    void anEdgeSwipeAsksOnce_data() {
        QTest::addColumn<bool>("left");
        QTest::newRow("left: history") << true;
        QTest::newRow("right: new chat") << false;
    }
    void anEdgeSwipeAsksOnce() {
        QFETCH(bool, left);
        Fixture f;
        QVERIFY(f.view);
        f.show(conversation(6));
        QSignalSpy histories(f.view.get(), SIGNAL(historyRequested(bool)));
        const int x = left ? 5 : 385;
        const int direction = left ? 1 : -1;
        QTest::mousePress(&f.window, Qt::LeftButton, {}, QPoint(x, 300));
        for (int i = 1; i <= 30; ++i)
            QTest::mouseMove(&f.window, QPoint(x + direction * i * 8, 300), 16);
        QTest::mouseRelease(&f.window, Qt::LeftButton, {}, QPoint(x + direction * 240, 300), 16);
        f.frames();
        QCOMPARE(histories.count(), left ? 1 : 0);
        QCOMPARE(f.newThreads, left ? 0 : 1);
    }

    void theVoicePanelsThreePlaces_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QString>("place");
        QTest::newRow("phone: docked") << QSize(390, 844) << false << "docked";
        QTest::newRow("wide: popup") << QSize(1024, 768) << false << "popup";
        QTest::newRow("banner: alerts only") << QSize(390, 844) << true << "errorOnly";
    }
    void theVoicePanelsThreePlaces() {
        QFETCH(QSize, size);
        QFETCH(bool, banner);
        QFETCH(QString, place);
        Fixture f(size);
        QVERIFY(f.view);
        f.banner = banner;
        f.show(conversation(4));
        QQuickItem *composer = f.item("composer");
        const double restingY = composer->y();
        f.messages->composer()->tapVoiceButton();
        f.frames(20);
        QObject *popup = f.view->property("panelPopup").value<QObject *>();
        QCOMPARE(popup->property("visible").toBool(), place == "popup");
        if (place == "docked")
            QTRY_COMPARE_WITH_TIMEOUT(composer->y(), restingY - 240, TestSupport::eventWaitMs);
        else
            QCOMPARE(composer->y(), restingY);
        if (place == "popup") {
            QCOMPARE(popup->property("width").toDouble(), 500.0);
            QCOMPARE(popup->property("height").toDouble(), 300.0);
            // A click outside leaves it open.
            QTest::mouseClick(&f.window, Qt::LeftButton, {}, QPoint(20, 20));
            f.frames();
            QVERIFY(popup->property("visible").toBool());
        }
        emit f.messages->host()->panel()->closed();
        // A popup is hidden at the end of its closing transition.
        QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(composer->y(), restingY, TestSupport::eventWaitMs);
    }

    // The docked panel leaves the composer the keyboard's focus, and a transcript takes it back
    // wherever it went meanwhile: it lands selected, and Return sends it.
    void aTranscriptLandsSelectedInAFocusedComposer() {
        Fixture f;
        QVERIFY(f.view);
        f.show(conversation(4));
        f.messages->composer()->tapVoiceButton();
        QTRY_VERIFY_WITH_TIMEOUT(f.field()->hasActiveFocus(), TestSupport::eventWaitMs);
        f.view->forceActiveFocus();
        QVERIFY(!f.field()->hasActiveFocus());
        emit f.messages->host()->panel()->stateChanged(Vantrel::VoiceButton::PanelState::done,
                                                       QStringLiteral("Which lamp is brightest?"));
        QTRY_VERIFY_WITH_TIMEOUT(f.field()->hasActiveFocus(), TestSupport::eventWaitMs);
        QCOMPARE(f.field()->property("selectedText").toString(), QStringLiteral("Which lamp is brightest?"));
        QTest::keyClick(&f.window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(f.fake->submitted, QStringList{QStringLiteral("Which lamp is brightest?")},
                                  TestSupport::eventWaitMs);
    }

    void aKeyboardRaisesTheInsetAndRepins() {
        Fixture f;
        QVERIFY(f.view);
        f.show(conversation(20));
        f.messages->composer()->setFocused(true);
        QCOMPARE(f.messages->host()->viewRect(), QRectF(0, 0, 390, 844));
        f.keyboard.send({true, {{"frameEnd", QRectF(0, 844 - 300, 390, 300)}, {"animationDuration", 0.1}}});
        QTRY_COMPARE_WITH_TIMEOUT(f.messages->host()->keyboardHeight(), 300.0, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.scroller()->lockName(), QStringLiteral("bottom"),
                                  TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(f.scroller()->distanceToBottom()) < 1, TestSupport::eventWaitMs);
    }

    void theFocusRequestIsServedAQuarterSecondLater() {
        Fixture f(QSize(390, 844), {{QStringLiteral("focusRequested"), true}});
        QVERIFY(f.view);
        f.clock->advance(milliseconds(249));
        f.frames();
        QVERIFY(f.view->property("focusRequested").toBool());
        f.clock->advance(milliseconds(1));
        QTRY_VERIFY_WITH_TIMEOUT(!f.view->property("focusRequested").toBool(), TestSupport::eventWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.field()->hasActiveFocus(), TestSupport::eventWaitMs);
    }

    void shareAndSelectTextGoUpAfterTheKeyboardCloses() {
        Fixture f;
        QVERIFY(f.view);
        f.show(conversation(4));
        f.field()->forceActiveFocus();
        QSignalSpy shares(f.view.get(), SIGNAL(shareRequested(QString)));
        QSignalSpy selections(f.view.get(), SIGNAL(selectTextRequested(QString, QVariant)));
        f.messages->viewModel()->perform(int(Vantrel::MessageAction::share), QStringLiteral("m1"));
        f.messages->viewModel()->perform(int(Vantrel::MessageAction::selectText), QStringLiteral("m1"));
        QVERIFY(!f.field()->hasActiveFocus());
        QCOMPARE(shares.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shares.count(), 1, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(selections.count(), 1, TestSupport::eventWaitMs);
        QCOMPARE(shares.front().front().toString(), QStringLiteral("m1"));
    }

    // The composer's full-screen request opens the editor over the window with the composer's text;
    // what is typed there is the composer's text once the editor has collapsed.
    void theFullScreenEditorOpensAndItsTextComesBack() {
        Fixture f;
        QVERIFY(f.view);
        QObject *editor = f.openFullScreenEditor(QStringLiteral("Lenses and"));
        QVERIFY(editor);
        QQuickItem *text = f.find(QStringLiteral("fullScreenText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Lenses and"));
        QTRY_VERIFY_WITH_TIMEOUT(text->hasActiveFocus(), TestSupport::eventWaitMs);
        text->setProperty("cursorPosition", 10);
        for (const QChar c : QStringLiteral(" mirrors"))
            QTest::keyClick(&f.window, c.toLatin1());
        f.click(f.find(QStringLiteral("collapseButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->property("visible").toBool(), TestSupport::eventWaitMs);
        QCOMPARE(f.messages->composer()->text(), QStringLiteral("Lenses and mirrors"));
        QCOMPARE(f.field()->property("text").toString(), QStringLiteral("Lenses and mirrors"));
    }

    // Sending from the editor submits its text and closes it.
    void aSendFromTheFullScreenEditorClosesIt() {
        Fixture f;
        QVERIFY(f.view);
        QObject *editor = f.openFullScreenEditor(QStringLiteral("Why do lenses have rings?"));
        QVERIFY(editor);
        f.click(f.find(QStringLiteral("fullScreenSendButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!editor->property("visible").toBool(), TestSupport::eventWaitMs);
        QCOMPARE(f.fake->submitted, QStringList{QStringLiteral("Why do lenses have rings?")});
        QCOMPARE(f.messages->composer()->text(), QString());
    }

    // The composer follows the screen reader: its send progress gives way while one runs.
    void theComposerFollowsTheScreenReader() {
        Fixture f;
        QVERIFY(f.view);
        QVERIFY(!f.messages->composer()->screenReaderRunning());
        f.screenReader->setRunning(true);
        QVERIFY(f.messages->composer()->screenReaderRunning());
        f.screenReader->setRunning(false);
        QVERIFY(!f.messages->composer()->screenReaderRunning());
    }

    // The rows are out of the screen reader's reach until the last row first shows; then the reader
    // is pointed at that row, since the content runs under the composer.
    void theRowsReachTheScreenReaderOnceTheLastRowShows() {
        Fixture f;
        QVERIFY(f.view);
        QSignalSpy pointed(f.scroller(), &Vantrel::MessageListScroller::readerPointedAt);
        f.fake->messages.set(Tarvik::MessageList(conversation(30)));
        // Laid out from the top before the lock has taken the list to its end (no frame yet).
        QCoreApplication::sendPostedEvents();
        QMetaObject::invokeMethod(f.list(), "forceLayout");
        QVERIFY(f.row(0));
        QVERIFY(!f.row(29));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list());
        QVERIFY(list);
        QCOMPARE(reachableRows(list), 0);
        QVERIFY(!f.scroller()->rowsRevealed());
        f.frames();
        QTRY_VERIFY_WITH_TIMEOUT(f.scroller()->rowsRevealed(), TestSupport::eventWaitMs);
        QVERIFY(reachableRows(list) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(pointed.count(), 1, TestSupport::eventWaitMs);
        // By its message: under load the list may have placed the last row again since (rows are
        // reused), so the item that showed it first need not be the one showing it now.
        QCOMPARE(pointed.front().front().value<QQuickItem *>()->property("messageId"),
                 f.row(29)->property("messageId"));
        // Once only.
        f.show(conversation(31));
        QCOMPARE(pointed.count(), 1);
    }

    // A far jump, to the start of a long conversation from its end, binds rows that show their own
    // message's content and height at once, in the frame of the jump: no header over an empty or
    // another message's view, and no row overlapping the next or moving while heights arrive late.
    void aFarJumpShowsItsRowsContentAtOnce() {
        Fixture f;
        QVERIFY(f.view);
        QList<Message> list;
        for (int i = 0; i < 60; ++i) {
            QString text = QStringLiteral("Reply %1 on the lamp.").arg(i);
            for (int p = 0; p < i % 4; ++p)
                text += QStringLiteral("\n\nNote %1 from the keeper's **log** on how the lens was cleaned.")
                            .arg(p);
            list << message(QStringLiteral("m%1").arg(i), Message::Role::assistant, text);
        }
        f.show(list);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(f.scroller()->distanceToBottom()) < 1, TestSupport::eventWaitMs);
        f.view->setProperty("scrollToMessageId", QStringLiteral("m1"));
        QVERIFY(f.row(1));
        int checked = 0;
        QList<QRectF> placed;
        for (int i = 0; i < 60 && f.row(i) && f.rowTop(i) < f.list()->height(); ++i) {
            placed << QRectF(0, f.rowTop(i), 1, f.row(i)->height());
            QQuickItem *row = f.row(i);
            if (f.rowTop(i) + row->height() < 0)
                continue;
            auto *view = row->property("markdownView")
                             .value<QQuickItem *>()
                             ->property("viewModel")
                             .value<TVKMarkdown::MarkdownViewModel *>();
            QVERIFY2(view->isSettled(), qPrintable(QString::number(i)));
            QVERIFY2(view->items()->items().first().text()->plainText().startsWith(
                         QStringLiteral("Reply %1 ").arg(i)),
                     qPrintable(view->items()->items().first().text()->plainText()));
            if (QQuickItem *next = f.row(i + 1))
                QVERIFY2(next->y() >= row->y() + row->height() - 0.5, qPrintable(QString::number(i)));
            ++checked;
        }
        QVERIFY2(checked >= 4, qPrintable(QString::number(checked)));
        f.frames();
        for (int i = 0; i < placed.size(); ++i) {
            QVERIFY(f.row(i));
            QCOMPARE(QRectF(0, f.rowTop(i), 1, f.row(i)->height()), placed.at(i));
        }
    }

    // The first frame after a far jump to replies too long to compile at once as they are set is the
    // frame the jump settles on: no row shows its header over an empty body or another message's
    // content, and none moves when a compile lands.
    void theFirstFrameAfterAFarJumpIsTheSettledOne() {
        Fixture f;
        QVERIFY(f.view);
        QList<Message> list;
        for (int i = 0; i < 12; ++i) {
            if (i % 2 == 0) {
                list << message(QStringLiteral("m%1").arg(i), Message::Role::user,
                                QStringLiteral("Which lamp burned in tower %1?").arg(i / 2));
                continue;
            }
            QString text = QStringLiteral("## Tower %1\n\n").arg(i / 2);
            for (int p = 0; text.size() <= TVKMarkdown::MarkdownViewModel::atOnceLimit; ++p)
                text +=
                    QStringLiteral("Night %1: the keeper trimmed the **wick** at dusk, wound the clockwork "
                                   "drive and logged the weather before the lamp was lit.\n\n")
                        .arg(p);
            list << message(QStringLiteral("m%1").arg(i), Message::Role::assistant, text);
        }
        // Every row's view shows its own message's items.
        const auto settled = [&f] {
            for (int i = 0; i < f.rowCount(); ++i) {
                QQuickItem *row = f.row(i);
                if (row && !row->property("markdownView")
                                .value<QQuickItem *>()
                                ->property("viewModel")
                                .value<TVKMarkdown::MarkdownViewModel *>()
                                ->isSettled())
                    return false;
            }
            return true;
        };
        f.show(list);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), TestSupport::eventWaitMs);
        f.frames();
        f.view->setProperty("scrollToMessageId", QStringLiteral("m2"));
        const QImage first = grabbedRows(f);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), TestSupport::eventWaitMs);
        f.frames();
        const QImage last = grabbedRows(f);
        // The frame holds the end of one long reply and the header and start of the next.
        QVERIFY(f.row(3) && f.rowTop(3) > 0 && f.rowTop(3) < f.list()->height() / 2);
        QVERIFY(f.row(1) && f.rowTop(1) < 0);
        QCOMPARE(first.size(), last.size());
        const int differs = firstDifferentRow(first, last);
        QVERIFY2(differs < 0, qPrintable(QStringLiteral("the frames differ from y = %1").arg(differs)));
    }

    // A long prompt (200 KB) just sent shows in its own row from the first frame, under it the
    // typing dot, and the reply before it stays: in no frame until the list rests at its end does a
    // row show another message's content or wait for its own.
    void aLongPromptShowsInItsFirstFrame() {
        Fixture f;
        QVERIFY(f.view);
        QList<Message> list = conversation(4);
        f.show(list);
        QString prompt;
        for (int line = 0; prompt.size() < 200 * 1024; ++line)
            prompt += QStringLiteral("Line %1 of the keeper's log: the lamp was lit at dusk and the lens "
                                     "turned all night.\n")
                          .arg(line);
        list << message(QStringLiteral("p"), Message::Role::user, prompt)
             << message(QStringLiteral("r"), Message::Role::assistant, Message::typingIndicator(), false);
        list.last().content = Message::PlainText{Message::typingIndicator()};
        // The rows the frame shows, each with its own message's content compiled; empty when one
        // shows something else.
        const auto shownRows = [&f, &list] {
            QStringList shown;
            for (int i = 0; i < list.size(); ++i) {
                QQuickItem *row = f.row(i);
                if (!row || f.rowTop(i) + row->height() <= 0 || f.rowTop(i) >= f.list()->height())
                    continue;
                auto *view = row->property("markdownView")
                                 .value<QQuickItem *>()
                                 ->property("viewModel")
                                 .value<TVKMarkdown::MarkdownViewModel *>();
                if (row->property("messageId").toString() != list.at(i).id || !view->isSettled() ||
                    view->text() != Vantrel::MessageDisplay::displayContent(list.at(i)).text)
                    return QStringList();
                shown << list.at(i).id;
            }
            return shown;
        };

        f.fake->state.set(Tarvik::ConversationState::awaitingResponse());
        f.fake->messages.set(Tarvik::MessageList(list));
        grabbedRows(f);
        QStringList shown = shownRows();
        QVERIFY2(!shown.isEmpty(), "the first frame");
        // The next frames: at least ten, and on until the prompt and the typing dot show together.
        const QDeadlineTimer deadline(TestSupport::eventWaitMs);
        for (int frame = 1;
             frame <= 10 || !(shown.contains(QStringLiteral("p")) && shown.contains(QStringLiteral("r")));
             ++frame) {
            QVERIFY2(!deadline.hasExpired(), qPrintable(shown.join(u' ')));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
            grabbedRows(f);
            shown = shownRows();
            QVERIFY2(!shown.isEmpty(), qPrintable(QStringLiteral("frame %1").arg(frame)));
        }
    }

    // A scroll to a message asked for as the rows arrive, before the list's next frame, lands on it:
    // the scroll lock learns of the new rows first, where it used to see none and drop the scroll.
    void aScrollToAMessageAsItsRowsArriveLandsOnIt() {
        Fixture f;
        QVERIFY(f.view);
        f.fake->messages.set(Tarvik::MessageList(conversation(30)));
        QCoreApplication::sendPostedEvents();
        f.view->setProperty("scrollToMessageId", QStringLiteral("m5"));
        f.frames();
        QCOMPARE(f.scroller()->lockName(), QString());
        QVERIFY(f.row(5));
        QVERIFY2(std::abs(f.offCentre(5)) <= 1, qPrintable(QString::number(f.offCentre(5))));
    }

    void aScrollToAMessageWaitsForTheList() {
        Fixture f(QSize(390, 844), {{QStringLiteral("scrollToMessageId"), QStringLiteral("m3")}});
        QVERIFY(f.view);
        f.show(conversation(30));
        f.view->setProperty("scrollToMessageId", QStringLiteral("m3"));
        f.frames();
        // Before the list had rows, nothing to scroll to; a later id scrolls once ready.
        f.view->setProperty("scrollToMessageId", QStringLiteral("m5"));
        f.frames();
        QCOMPARE(f.scroller()->lockName(), QString());
        QVERIFY(f.row(5));
        // Rows above it that finish their layout later may shift it a little.
        QVERIFY2(std::abs(f.offCentre(5)) <= f.centringHeight() / 10,
                 qPrintable(QString::number(f.offCentre(5))));
    }
};

VANTREL_GUI_TEST_CLASS(MessagesViewTest)
#include "MessagesViewTest.moc"
