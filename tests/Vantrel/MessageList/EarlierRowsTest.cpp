// The rows above a reply that streams in, rendered offscreen with their real item views over a fake
// coordinator: a long reply before the new prompt keeps its laid-out document while the next reply
// arrives and grows. Writing it again lays the whole reply out again, seconds for one of colour emoji
// or of a million characters, each time the list lets go of its row and binds another to it.
#include "MessagesViewFixture.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/MarkdownTextFeeder.h"

#include <QSet>

using namespace MessageListTesting;
using Tarvik::ConversationState;

namespace {

// Counts the characters the text feeders of a window write into their documents: every feeder
// under the window's items (pooled rows and item views waiting outside the scene included), looked
// for again at each count, and each counted from when it is first seen.
class DocumentWrites {
public:
    explicit DocumentWrites(QQuickWindow &window)
        : window_(window) {}

    // Looks for feeders made since the last look; returns the characters written so far.
    qint64 count() {
        visit(window_.contentItem());
        return written_;
    }

private:
    void visit(QObject *object) {
        if (auto *feeder = qobject_cast<TVKMarkdown::MarkdownTextFeeder *>(object);
            feeder && !seen_.contains(feeder)) {
            seen_.insert(feeder);
            // What it wrote before it was seen is not counted: it was made for a row seen now.
            QObject::connect(feeder, &TVKMarkdown::MarkdownTextFeeder::written, feeder,
                             [this, feeder] { written_ += feeder->lastUpdate().inserted; });
        }
        for (QObject *child : object->children())
            visit(child);
        if (auto *item = qobject_cast<QQuickItem *>(object)) {
            for (QQuickItem *child : item->childItems()) {
                if (child->parent() != item)
                    visit(child);
            }
        }
    }

    QQuickWindow &window_;
    QSet<QObject *> seen_;
    qint64 written_ = 0;
};

} // namespace

class EarlierRowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RenderedView::useSoftwareRendering(); }
    void cleanupTestCase() { TVKMarkdown::endSharedCodeHighlighter(); }

    // Two prompts are sent, one after the other, and each reply streams in as the emulator sends
    // it: the first a long one in a few large snapshots, which leaves its top at the top of the list
    // and its end far below; the second a short one in many small ones. While the second arrives, the
    // documents take the prompt, the typing dot and the new reply's characters, never the long
    // reply's again.
    void aLongReplyIsNotWrittenAgainWhenTheNextStreams_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("viewHeights"); // the long reply's height, in heights of the list
        for (const auto &[name, size] :
             {std::pair{"phone", QSize(390, 844)}, std::pair{"wide", QSize(1024, 768)}}) {
            QTest::addRow("%s, 3 heights", name) << size << 3;
            QTest::addRow("%s, 12 heights", name) << size << 12;
        }
    }
    void aLongReplyIsNotWrittenAgainWhenTheNextStreams() {
        QFETCH(QSize, size);
        QFETCH(int, viewHeights);
        Fixture f(size);
        QVERIFY(f.view);
        QList<Message> list = conversation(2);
        f.show(list);
        // One paragraph, one item view: the long reply's whole text in one document. About 45
        // characters of it make a line of 20 pixels at the phone's width.
        QString earlier;
        for (int i = 0; earlier.size() < viewHeights * f.list()->height() * 45 / 20 * size.width() / 390; ++i)
            earlier += QStringLiteral("lamp%1 ").arg(i);
        ask(f, list, QStringLiteral("1"), earlier, 3);
        QVERIFY(f.row(3));
        QVERIFY2(f.row(3)->height() > viewHeights * f.list()->height() / 2,
                 qPrintable(QString::number(f.row(3)->height())));

        DocumentWrites writes(f.window);
        const qint64 before = writes.count();
        QString reply;
        for (int i = 0; i < 40; ++i)
            reply += QStringLiteral("The lens turns on mercury, sentence %1. ").arg(i);
        ask(f, list, QStringLiteral("2"), reply, 40, &writes);
        const qint64 written = writes.count() - before;
        // The prompt, the dot and the reply, the reply's characters once or a few times over as its
        // row was made; the long reply once more would be its whole length again.
        QVERIFY2(written < earlier.size(),
                 qPrintable(QStringLiteral("%1 characters written, the long reply has %2")
                                .arg(written)
                                .arg(earlier.size())));
    }

private:
    // Sends prompt `n` and streams its reply in `snapshots` growing parts, as the coordinator
    // publishes them, a couple of frames apart; the writes are counted after every frame.
    static void ask(Fixture &f, QList<Message> &list, const QString &n, const QString &reply, int snapshots,
                    DocumentWrites *writes = nullptr) {
        list << message(QStringLiteral("p") + n, Message::Role::user, QStringLiteral("Question ") + n)
             << message(QStringLiteral("stand-in") + n, Message::Role::assistant, Message::typingIndicator(),
                        false);
        list.last().content = Message::PlainText{Message::typingIndicator()};
        f.show(list, ConversationState::awaitingResponse());
        for (int s = 1; s <= snapshots; ++s) {
            list.last() = message(QStringLiteral("r") + n, Message::Role::assistant,
                                  reply.left(reply.size() * s / snapshots), false);
            f.fake->state.set(ConversationState::receivingResponse());
            f.fake->messages.set(Tarvik::MessageList(list));
            f.frames(2);
            if (writes)
                writes->count();
        }
        list.last() = message(QStringLiteral("r") + n, Message::Role::assistant, reply);
        f.show(list);
        f.frames();
        if (writes)
            writes->count();
    }
};

VANTREL_GUI_TEST_CLASS(EarlierRowsTest)
#include "EarlierRowsTest.moc"
