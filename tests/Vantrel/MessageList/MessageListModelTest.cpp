// The message list's rows and the message actions: targeted changes and never a reset, one dataChanged
// row per streamed event, one row per id, the user's header roles, the error row, what a drag
// carries, and which actions each kind of message offers.
#include "Vantrel/UI/MessageList/MessageListModel.h"
#include "MessageSamples.h"
#include "Support/RecordingLogger.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/MessageList/MessageActions.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace Vantrel;
using Tarvik::Message;
using Tarvik::MessageList;
using TestSupport::MessageSample;
using Error = Tarvik::ConversationCoordinatorError;
using Role = Message::Role;

namespace {

using M = MessageListModel;

// The text follows from the id, so a message kept from one step to the next is equal in both, and
// the steps differ just in which ids there are and in what order.
MessageList listOf(const QStringList &ids) {
    QList<Message> messages;
    for (const QString &id : ids)
        messages.append(MessageSample{.id = id, .text = QStringLiteral("text of ") + id});
    return MessageList(messages);
}

// Reads the ids through data(), as a view does, and not from the list the model holds. It walks
// every row, so an error row would add an entry; the tests that use it set no error.
QStringList rowIds(const MessageListModel &model) {
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), M::messageIdRole).toString();
    return ids;
}

// Every signal of the model that changes rows, and the resets that must never come.
struct StructureSpy {
    // The spies count from here on. Tests that are after one change make the spy when their setup
    // is done; those that must also rule out a reset while filling make it first.
    explicit StructureSpy(MessageListModel &model)
        : inserted(&model, &QAbstractItemModel::rowsInserted)
        , removed(&model, &QAbstractItemModel::rowsRemoved)
        , moved(&model, &QAbstractItemModel::rowsMoved)
        , layout(&model, &QAbstractItemModel::layoutChanged)
        , reset(&model, &QAbstractItemModel::modelReset)
        , changed(&model, &QAbstractItemModel::dataChanged) {}
    // Leaves out resets and dataChanged: zero here says that no row came, went or moved, while a
    // reset has to be looked for in its own spy.
    int structural() const {
        return int(inserted.count() + removed.count() + moved.count() + layout.count());
    }
    // Members are initialised in this order whatever the constructor's list says, so keep the two
    // alike.
    QSignalSpy inserted, removed, moved, layout, reset, changed;
};

// The order matters: the model is built from the logger, and the tester is destroyed before the
// model it watches. In QtTest mode the tester turns a wrong signal or a row count that does not
// fit into a failure of the running test, so each test with this fixture checks that as well.
struct ModelFixture {
    std::shared_ptr<TestSupport::RecordingLogger> logger = std::make_shared<TestSupport::RecordingLogger>();
    MessageListModel model{logger};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

// No test here waits or runs the event loop: the model has to emit its signals within the setter,
// and the spies are read straight after it.
class MessageListModelTest : public QObject {
    Q_OBJECT

private slots:
    // Each step's rows are exactly the step's ids in order; no step resets the model.
    void rowsFollowTheMessagesByTargetedChanges_data() {
        // Each step is applied over the one before it, and the first over an empty model, so a row
        // with three steps tests three changes.
        QTest::addColumn<QList<QStringList>>("steps");
        // Takes two rows out of the middle, then empties the list, then fills it again from
        // nothing with an id not seen before.
        QTest::newRow("fill, append, remove")
            << QList<QStringList>{{"a", "b"}, {"a", "b", "c", "d"}, {"a", "d"}, {}, {"x"}};
        // Two rows at the end give way to a single one, so the list gets shorter while its last id
        // changes; the next step appends to the new branch.
        QTest::newRow("a new branch replaces the end")
            << QList<QStringList>{{"a", "b", "c", "d"}, {"a", "b", "e"}, {"a", "b", "e", "f"}};
        // The ids stay the same from step to step, so the order is all that differs.
        QTest::newRow("moves") << QList<QStringList>{
            {"a", "b", "c", "d", "e"}, {"e", "a", "c", "b", "d"}, {"d", "c", "b", "a", "e"}};
        // In the second step b and c go, n, m and o come, and d passes a. In the third n, d and m
        // go, p comes, and o passes a. Positions shift while the change is worked out, which is
        // where a wrong index would show.
        QTest::newRow("moves with inserts and removes")
            << QList<QStringList>{{"a", "b", "c", "d"}, {"n", "d", "m", "a", "o"}, {"o", "p", "a"}};
    }
    void rowsFollowTheMessagesByTargetedChanges() {
        QFETCH(QList<QStringList>, steps);
        ModelFixture fixture;
        // Made before the first step, so filling the empty model by a reset would be caught too.
        StructureSpy spy(fixture.model);
        for (const QStringList &ids : steps) {
            fixture.model.setMessages(listOf(ids));
            QCOMPARE(rowIds(fixture.model), ids);
            // The lookup by id has to follow every insert, remove and move; a stale entry would
            // lead to the wrong row although the rows themselves are right.
            for (int row = 0; row < ids.size(); ++row)
                QCOMPARE(fixture.model.rowOf(ids[row]), row);
        }
        // Just the absence of a reset is asked for. How many moves or inserts the model uses for a
        // step is left open, so a better way to find them would not break the test.
        QCOMPARE(spy.reset.count(), 0);
    }

    // Random edits of a list, checked against the list itself; the tester checks every signal.
    void randomEditsKeepTheRowsInStep() {
        ModelFixture fixture;
        StructureSpy spy(fixture.model);
        // A fixed seed, so that a failing step comes back on the next run.
        QRandomGenerator random(2026);
        QStringList ids;
        // Counts up and is never set back, so an id that was removed does not return and no list
        // holds one twice. A repeated id would share one row, and the comparison with the plain
        // list would fail.
        int next = 0;
        for (int step = 0; step < 300; ++step) {
            // The upper bound is exclusive: one to three edits go into a single setMessages, so
            // the model also meets mixtures of inserts, removes and moves.
            const int edits = random.bounded(1, 4);
            for (int e = 0; e < edits; ++e) {
                const int what = random.bounded(3);
                // An empty list can take nothing but an insert. The position runs up to the size
                // itself, so with three ids it is 0 to 3 and 3 appends. The branches below need at
                // least one id to draw from.
                if (what == 0 || ids.isEmpty())
                    ids.insert(random.bounded(ids.size() + 1), QString::number(next++));
                else if (what == 1)
                    ids.removeAt(random.bounded(ids.size()));
                else
                    ids.move(random.bounded(ids.size()), random.bounded(ids.size()));
            }
            fixture.model.setMessages(listOf(ids));
            QCOMPARE(rowIds(fixture.model), ids);
        }
        QCOMPARE(spy.reset.count(), 0);
    }

    // A streamed event, whether its list shares the earlier messages or was rebuilt from scratch,
    // is one dataChanged of the last row naming only what changed, and nothing structural.
    void aStreamedEventChangesOneRow() {
        ModelFixture fixture;
        QList<Message> messages;
        for (int i = 0; i < 50; ++i)
            messages.append(MessageSample{.id = QString::number(i), .text = QStringLiteral("earlier")});
        // Fifty messages stand before the reply, in rows 0 to 49, so the reply is row 50, the one
        // the checks below expect.
        messages.append(MessageSample{.id = "reply", .text = "A", .isComplete = false});
        MessageList list(messages);
        fixture.model.setMessages(list);
        // Switched on before the spy is made, because marking the reply as streaming is a change
        // of its row too and would be counted as an event.
        fixture.model.setConversationStreaming(true);
        StructureSpy spy(fixture.model);

        // Replaces the last message and shares the earlier ones with the list the model already
        // holds.
        list = list.withLast(MessageSample{.id = "reply", .text = "A longer", .isComplete = false});
        fixture.model.setMessages(list);
        messages.last() = MessageSample{.id = "reply", .text = "A longer reply", .isComplete = false};
        fixture.model.setMessages(MessageList(messages)); // not shared: compared message by message
        // The sample is complete unless told otherwise, so this event ends the reply as well as
        // lengthening it: its text, its completeness and its streaming mark change together.
        list = fixture.model.messages().withLast(MessageSample{.id = "reply", .text = "A longer reply."});
        fixture.model.setMessages(list);

        QCOMPARE(spy.structural(), 0);
        QCOMPARE(spy.changed.count(), 3);
        // Compared as lists, so the order of the roles counts too. The first two events change the
        // text alone; naming more roles would make the view update bindings that have not changed.
        const QList<QList<int>> roles{
            {M::displayContentRole},
            {M::displayContentRole},
            {M::isStreamingRole, M::isCompleteRole, M::displayContentRole},
        };
        for (int event = 0; event < 3; ++event) {
            const auto arguments = spy.changed.at(event);
            // The first and the last index are both row 50, so the change covers that one row and
            // not a range.
            QCOMPARE(arguments.at(0).toModelIndex().row(), 50);
            QCOMPARE(arguments.at(1).toModelIndex().row(), 50);
            QCOMPARE(arguments.at(2).value<QList<int>>(), roles.at(event));
        }
        QCOMPARE(fixture.model.data(fixture.model.index(50), M::displayContentRole).toString(),
                 QStringLiteral("A longer reply."));
    }

    // The awaited reply's stand-in giving way to the reply the stream names (another id in the last
    // place) re-binds the last row: no row goes or comes, so the list keeps the row's item.
    void aMessageTakingTheLastPlaceKeepsItsRow() {
        ModelFixture fixture;
        const Message prompt = MessageSample{.id = "p", .text = "Tell me about lenses"};
        fixture.model.setMessages(MessageList({prompt, MessageSample{.id = "stand-in", .text = ""}}));
        StructureSpy spy(fixture.model);
        // The prompt is equal in both lists, so the new id in the last place is the sole
        // difference.
        fixture.model.setMessages(MessageList({prompt, MessageSample{.id = "reply-1", .text = "Rings of"}}));
        QCOMPARE(rowIds(fixture.model), (QStringList{"p", "reply-1"}));
        QCOMPARE(spy.structural(), 0);
        QCOMPARE(spy.changed.count(), 1);
        QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), 1);
        // The id has to be among the roles; which others come with it is left open, unlike in the
        // streamed event above.
        QVERIFY(spy.changed.first().at(2).value<QList<int>>().contains(M::messageIdRole));
        QCOMPARE(fixture.model.rowOf("reply-1"), 1);
        // The old id must be forgotten along with the change, or a lookup would still lead to the
        // row that now belongs to the reply.
        QCOMPARE(fixture.model.rowOf("stand-in"), -1);
        QCOMPARE(fixture.model.message("reply-1")->text(), QStringLiteral("Rings of"));
    }

    // A continued reply comes back as a second message with the reply's id: the id's one row, where it
    // first stood, shows the latest of them, also while it streams. Routine, so noted once per id at
    // the info level, through the model's own logger.
    void aRepeatedIdMakesOneRowShowingTheLatest() {
        ModelFixture fixture;
        const Message first = MessageSample{.id = "a", .text = "first"};
        const Message second = MessageSample{.id = "a", .text = "second"};
        const Message other = MessageSample{.id = "b", .text = "other"};
        // The id stands at places 0 and 2 of the list, with another message between, so its first
        // place and its latest content come from different messages.
        const MessageList withRepeat({first, other, second});
        fixture.model.setMessages(withRepeat);
        QCOMPARE(rowIds(fixture.model), (QStringList{"a", "b"}));
        QCOMPARE(fixture.model.message("a")->text(), QStringLiteral("second"));

        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        // The replaced message is the third of the list, yet the row that changes is 0: once an id
        // repeats, a message's place in the list is no longer its row.
        fixture.model.setMessages(withRepeat.withLast(MessageSample{.id = "a", .text = "2nd"}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(fixture.model.data(fixture.model.index(0), M::displayContentRole).toString(),
                 QStringLiteral("2nd"));

        // The two now stand side by side, so b is third in the list but still row 1.
        fixture.model.setMessages(MessageList({first, second, other}));
        QCOMPARE(rowIds(fixture.model), (QStringList{"a", "b"}));
        QCOMPARE(fixture.model.data(fixture.model.index(0), M::displayContentRole).toString(),
                 QStringLiteral("second"));
        // Three lists with the repeated id were set, one of them with a new text, and the log
        // holds a single line. The whole log is compared, so any other message would fail as well.
        QCOMPARE(fixture.logger->lines(),
                 QStringList{QStringLiteral("info: Two messages share one id; the list shows the latest")});
    }

    // A new user touches the header roles of user rows only, and only those that changed.
    void aUserChangeTouchesOnlyUserRows() {
        ModelFixture fixture;
        // The user's messages stand in rows 0 and 3, with a reply and a tool's query between them,
        // so one range from the first to the last would touch rows it must not.
        fixture.model.setMessages(
            MessageList({MessageSample{.id = "u1", .role = Role::user}, MessageSample{.id = "a1"},
                         MessageSample{.id = "t1", .role = Role::browseQuery},
                         MessageSample{.id = "u2", .role = Role::user}}));
        // Adds a row with no message behind it, so going through all rows as if each had one would
        // show.
        fixture.model.setError(Error(Error::Kind::unknown));
        StructureSpy spy(fixture.model);

        Tarvik::User user;
        user.givenName = QStringLiteral("Ada");
        user.pictureURL = QUrl("https://example.com/a.png");
        fixture.model.setCurrentUser(user);
        // Two signals of one row each, for rows 0 and 3, naming both header roles because name and
        // picture are new.
        QCOMPARE(spy.changed.count(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(spy.changed.at(i).at(0).toModelIndex().row(), i == 0 ? 0 : 3);
            QCOMPARE(spy.changed.at(i).at(2).value<QList<int>>(),
                     (QList<int>{M::userNameRole, M::userPictureUrlRole}));
        }
        QCOMPARE(fixture.model.data(fixture.model.index(3), M::userNameRole).toString(),
                 QStringLiteral("Ada"));
        // A row that is not the user's gives an empty name even when a user is known.
        QCOMPARE(fixture.model.data(fixture.model.index(1), M::userNameRole).toString(), QString());

        spy.changed.clear();
        user.email = QStringLiteral("ada@example.com"); // nothing the header shows
        fixture.model.setCurrentUser(user);
        QCOMPARE(spy.changed.count(), 0);
        // The picture stays the same, so the name is the one role reported, once for each of the
        // two user rows.
        user.givenName = QStringLiteral("Grace");
        fixture.model.setCurrentUser(user);
        QCOMPARE(spy.changed.count(), 2);
        QCOMPARE(spy.changed.at(0).at(2).value<QList<int>>(), QList<int>{M::userNameRole});
        QCOMPARE(spy.structural(), 0);
    }

    void theErrorRowFollowsTheFailure_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("carried"); // null: none
        QTest::addColumn<QString>("text");
        const QString fixed = QStringLiteral("Your most recent request failed. Please retry!");
        // The failure's own message is shown for an http error alone; the streaming error carries
        // one too, but its row shows the fixed text.
        QTest::newRow("http with a message")
            << int(Error::Kind::httpError) << QStringLiteral("Too many requests")
            << QStringLiteral("Too many requests");
        QTest::newRow("http without") << int(Error::Kind::httpError) << QString() << fixed;
        QTest::newRow("streaming with a message")
            << int(Error::Kind::streamingError) << QStringLiteral("broken") << fixed;
        QTest::newRow("missing node") << int(Error::Kind::missingNode) << QString() << fixed;
        QTest::newRow("unknown") << int(Error::Kind::unknown) << QString() << fixed;
    }
    void theErrorRowFollowsTheFailure() {
        QFETCH(int, kind);
        QFETCH(QString, carried);
        QFETCH(QString, text);
        // Asks for null and not for empty: in the table a null string means that the failure
        // carries no message, while an empty one would be passed on as a message.
        const Error error(Error::Kind(kind), carried.isNull() ? std::nullopt : std::optional(carried));
        ModelFixture fixture;
        fixture.model.setMessages(listOf({"a", "b"}));
        fixture.model.setError(error);
        QCOMPARE(fixture.model.rowCount(), 3);
        const QModelIndex row = fixture.model.index(2);
        QCOMPARE(fixture.model.data(row, M::kindRole).toString(), QStringLiteral("error"));
        QCOMPARE(fixture.model.data(row, M::errorTextRole).toString(), text);
        // Enabled, since nothing is being retried and no reply streams; theErrorRowsStates takes
        // the other cases.
        QCOMPARE(fixture.model.data(row, M::errorEnabledRole).toBool(), true);
        // Messages come and go before it.
        fixture.model.setMessages(listOf({"a", "b", "c"}));
        // The error row moves from 2 to 3 when a third message comes, so its row has to be looked
        // up anew after each change of the messages.
        QCOMPARE(fixture.model.data(fixture.model.index(3), M::kindRole).toString(), QStringLiteral("error"));
        // Taking the error away leaves the three messages, so the count falls from 4 to 3.
        fixture.model.setError(std::nullopt);
        QCOMPARE(fixture.model.rowCount(), 3);
    }

    // Another failure is another row; the same one changes nothing. Busy and enabled change in place.
    void theErrorRowsStates() {
        ModelFixture fixture;
        fixture.model.setMessages(listOf({"a"}));
        fixture.model.setError(Error(Error::Kind::httpError, "one"));
        StructureSpy spy(fixture.model);
        // A separate object with the same kind and text: failures are compared by content, so
        // telling the model of the same one again does not replace the row.
        fixture.model.setError(Error(Error::Kind::httpError, "one"));
        QCOMPARE(spy.structural(), 0);
        fixture.model.setError(Error(Error::Kind::httpError, "two"));
        // The row is taken out and a new one put in, rather than changed in place as for busy and
        // enabled.
        QCOMPARE(spy.removed.count(), 1);
        QCOMPARE(spy.inserted.count(), 1);

        // Taken after the failure was replaced. It stays usable to the end of the test because
        // what follows changes the row in place.
        const QModelIndex row = fixture.model.index(1);
        fixture.model.setRetrying(true);
        QCOMPARE(fixture.model.data(row, M::errorBusyRole).toBool(), true);
        QCOMPARE(fixture.model.data(row, M::errorEnabledRole).toBool(), false);
        // A retry changes both at once, so they arrive as one signal with two roles.
        QCOMPARE(spy.changed.last().at(2).value<QList<int>>(),
                 (QList<int>{M::errorBusyRole, M::errorEnabledRole}));
        fixture.model.setRetrying(false);
        // Another reply that streams disables the row without making it busy: it is enabled just
        // when neither a retry nor a reply is running.
        fixture.model.setAnyReplyStreaming(true);
        QCOMPARE(fixture.model.data(row, M::errorBusyRole).toBool(), false);
        QCOMPARE(fixture.model.data(row, M::errorEnabledRole).toBool(), false);
    }

    // Only incomplete messages stream, and only while their conversation does.
    void streamingMarksTheIncompleteMessages() {
        ModelFixture fixture;
        fixture.model.setMessages(
            MessageList({MessageSample{.id = "a"}, MessageSample{.id = "b", .isComplete = false}}));
        // The second message is incomplete, but its conversation does not stream yet, so it is not
        // marked.
        QCOMPARE(fixture.model.data(fixture.model.index(1), M::isStreamingRole).toBool(), false);
        QSignalSpy changed(&fixture.model, &QAbstractItemModel::dataChanged);
        fixture.model.setConversationStreaming(true);
        // The switch concerns the whole conversation, yet one signal comes, for row 1: the
        // complete message in row 0 has nothing to change.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(fixture.model.data(fixture.model.index(0), M::isStreamingRole).toBool(), false);
        QCOMPARE(fixture.model.data(fixture.model.index(1), M::isStreamingRole).toBool(), true);
    }

    void aDragCarriesTheDisplayText_data() {
        QTest::addColumn<MessageSample>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("complete") << MessageSample{.id = "m", .text = "Hi"} << "Hi";
        // Being incomplete is enough for the indicator to follow the text; the conversation is not
        // set to streaming in this test.
        QTest::newRow("incomplete") << MessageSample{.id = "m", .text = "Hi", .isComplete = false}
                                    << QStringLiteral("Hi") + Message::typingIndicator();
        // The notice takes the place of the whole text, so the blocked words do not leave the
        // application with a drag.
        QTest::newRow("blocked") << MessageSample{.id = "m", .text = "secret", .isBlocked = true}
                                 << MessageDisplay::blockedNotice();
    }
    void aDragCarriesTheDisplayText() {
        QFETCH(MessageSample, message);
        QFETCH(QString, text);
        ModelFixture fixture;
        fixture.model.setMessages(MessageList({message.make()}));
        // Puts a row without a message at 1, so that dragging it can be tried beside an index past
        // the end and a negative one. All three give an empty map.
        fixture.model.setError(Error(Error::Kind::unknown));
        QCOMPARE(fixture.model.dragData(0), (QVariantMap{{"text/plain", text}}));
        QCOMPARE(fixture.model.dragData(1), QVariantMap()); // the error row
        QCOMPARE(fixture.model.dragData(2), QVariantMap());
        QCOMPARE(fixture.model.dragData(-1), QVariantMap());
    }

    void actionsOffered_data() {
        QTest::addColumn<MessageSample>("message");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("share");
        QTest::addColumn<QStringList>("titles");
        const MessageSample user = MessageSample{.id = "u", .role = Role::user};
        const MessageSample reply = MessageSample{.id = "r"};
        const MessageSample continuable = MessageSample{.id = "r", .canBeContinued = true};
        const MessageSample streamingReply = MessageSample{.id = "r", .isComplete = false};
        const MessageSample typing =
            MessageSample{.id = "r", .text = Message::typingIndicator(), .isComplete = false};
        const MessageSample typingContinuable = MessageSample{
            .id = "r", .text = Message::typingIndicator(), .isComplete = false, .canBeContinued = true};
        const MessageSample userTyping =
            MessageSample{.id = "u", .role = Role::user, .text = Message::typingIndicator()};
        // The user's own messages can be copied and selected but neither regenerated nor rated;
        // sharing adds its entry at the end.
        QTest::newRow("user") << user << false << false << QStringList{"Copy", "Select Text"};
        QTest::newRow("user, sharing on")
            << user << false << true << QStringList{"Copy", "Select Text", "Share"};
        // Neither the streaming conversation nor the mark for continuing adds anything to a
        // message of the user's.
        QTest::newRow("user while streaming, continuable")
            << MessageSample{.id = "u", .role = Role::user, .canBeContinued = true} << true << false
            << QStringList{"Copy", "Select Text"};
        QTest::newRow("complete reply")
            << reply << false << true << QStringList{"Copy",          "Select Text",  "Regenerate Response",
                                                     "Good Response", "Bad Response", "Share"};
        // Regenerating is withdrawn while the conversation streams. Stopping is not offered here
        // either, since this reply is complete and another one is arriving.
        QTest::newRow("complete reply while another streams")
            << reply << true << false << QStringList{"Copy", "Select Text", "Good Response", "Bad Response"};
        QTest::newRow("continuable reply")
            << continuable << false << false
            << QStringList{"Copy",          "Select Text",  "Regenerate Response",
                           "Good Response", "Bad Response", "Continue Generating"};
        // An incomplete reply in a streaming conversation can be stopped. Its text so far can
        // already be copied, rated and shared.
        QTest::newRow("streaming reply") << streamingReply << true << true
                                         << QStringList{"Copy",         "Select Text", "Good Response",
                                                        "Bad Response", "Share",       "Stop Generating"};
        // While the reply is nothing but the indicator there is no text to copy, rate or share, so
        // stopping is all that is left, with continuing added when the reply allows it.
        QTest::newRow("typing") << typing << true << true << QStringList{"Stop Generating"};
        QTest::newRow("typing, continuable")
            << typingContinuable << true << false << QStringList{"Stop Generating", "Continue Generating"};
        // The same text in a message of the user's leaves no action at all, even with sharing on.
        QTest::newRow("user's dot") << userTyping << false << true << QStringList{};
        // Output of a tool is treated like a reply: it can be rated and regenerated.
        QTest::newRow("tool output") << MessageSample{.id = "t", .role = Role::browseResult} << false << false
                                     << QStringList{"Copy", "Select Text", "Regenerate Response",
                                                    "Good Response", "Bad Response"};
    }
    void actionsOffered() {
        QFETCH(MessageSample, message);
        QFETCH(bool, streaming);
        QFETCH(bool, share);
        QFETCH(QStringList, titles);
        QStringList offered;
        // The actions are compared by title and in order, so this covers the wording and the
        // sequence of the menu together with the choice.
        for (MessageAction action :
             offeredActions(message.make(), {.isStreaming = streaming, .isShareEnabled = share}))
            offered << title(action);
        QCOMPARE(offered, titles);
    }

    void actionNumbersFromQml() {
        // The numbers come from QML, where nothing ties them to the enumeration, so one outside 0
        // to 8 gives nullopt instead of an action that does not exist. Reordering the actions
        // would change what a number means there; the checks at both ends notice part of that.
        QCOMPARE(messageAction(0), std::optional(MessageAction::bookmark));
        QCOMPARE(messageAction(8), std::optional(MessageAction::continue_));
        QCOMPARE(messageAction(9), std::nullopt);
        QCOMPARE(messageAction(-1), std::nullopt);
    }
};

VANTREL_GUI_TEST_CLASS(MessageListModelTest)
#include "MessageListModelTest.moc"
