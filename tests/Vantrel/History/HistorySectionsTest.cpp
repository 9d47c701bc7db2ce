// The history's date titles (US English, from local calendar dates in a zone given explicitly),
// the search's items and previews, its case-insensitive finder, and the grouping of items into runs
// of equal titles.
#include "Vantrel/UI/History/HistorySections.h"
#include "HistoryConversations.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/History/CaseInsensitiveFinder.h"

#include <QTest>

using namespace HistoryTest;
using Vantrel::HistoryDateFormatter;
using Vantrel::HistoryItem;

namespace {

const QTimeZone berlinZone(QByteArrayLiteral("Europe/Berlin"));

QString titleOf(const HistoryDateFormatter &formatter, const QDateTime &date, const QDateTime &now) {
    const QDate today = formatter.localDate(Tarvik::Instant::fromDateTime(now));
    return formatter.sectionTitle(formatter.localDate(Tarvik::Instant::fromDateTime(date)), today);
}

QStringList sectionTitles(const QList<Vantrel::HistorySection> &sections) {
    QStringList titles;
    for (const auto &section : sections)
        titles << section.title + ":" + QString::number(section.items.size());
    return titles;
}

} // namespace

class HistorySectionsTest : public QObject {
    Q_OBJECT

private slots:
    void titlesFollowLocalCalendarDays_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("title");
        const QDateTime now = berlin(2026, 3, 18, 10);
        QTest::newRow("earlier today") << now << berlin(2026, 3, 18, 0, 5) << "Today";
        QTest::newRow("late yesterday") << now << berlin(2026, 3, 17, 23, 59) << "Yesterday";
        // 30 hours old, but two calendar days back: not yesterday.
        QTest::newRow("two days, 30 hours")
            << berlin(2026, 3, 18, 2) << berlin(2026, 3, 16, 20) << "2 days ago";
        // 24 hours across the night the clocks go forward: still two calendar days.
        QTest::newRow("across the clock change")
            << berlin(2026, 3, 30, 0, 30) << berlin(2026, 3, 28, 23, 30) << "2 days ago";
        QTest::newRow("six days") << now << berlin(2026, 3, 12) << "6 days ago";
        QTest::newRow("a week") << now << berlin(2026, 3, 11) << "Last week";
        QTest::newRow("two weeks") << now << berlin(2026, 3, 4) << "2 weeks ago";
        QTest::newRow("27 days") << now << berlin(2026, 2, 19) << "3 weeks ago";
        QTest::newRow("a month") << now << berlin(2026, 2, 18) << "Last month";
        QTest::newRow("eleven months") << now << berlin(2025, 4, 1) << "11 months ago";
        QTest::newRow("a year") << now << berlin(2025, 3, 18) << "Last year";
        QTest::newRow("two years") << now << berlin(2024, 1, 1) << "2 years ago";
        // A date after now (a clock set wrong) reads forward.
        QTest::newRow("tomorrow") << now << berlin(2026, 3, 19) << "Tomorrow";
        QTest::newRow("in three days") << now << berlin(2026, 3, 21) << "In 3 days";
    }
    void titlesFollowLocalCalendarDays() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, date);
        QFETCH(QString, title);
        const HistoryDateFormatter formatter(berlinZone);
        QCOMPARE(titleOf(formatter, date, now), title);
    }

    // The same instants read in another zone fall on other days.
    void theZoneDecidesTheDay() {
        const QDateTime now = QDateTime(QDate(2026, 3, 18), QTime(9, 0), QTimeZone::utc());
        const QDateTime date = QDateTime(QDate(2026, 3, 17), QTime(23, 30), QTimeZone::utc());
        QCOMPARE(titleOf(HistoryDateFormatter(berlinZone), date, now), QStringLiteral("Today"));
        QCOMPARE(titleOf(HistoryDateFormatter(QTimeZone(QByteArrayLiteral("America/New_York"))), date, now),
                 QStringLiteral("Yesterday"));
    }

    void searchKeepsTitleOrMessageMatches_data() {
        QTest::addColumn<std::optional<QString>>("search");
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<std::optional<QString>>("preview");
        QTest::addColumn<std::optional<QString>>("messageId");
        const QString trip = QStringLiteral("Trip to Lisbon");
        using S = std::optional<QString>;
        QTest::newRow("no search") << S() << S(trip) << true << S() << S();
        QTest::newRow("empty search") << S("") << S(trip) << true << S() << S();
        // The title wins even though the messages match too.
        QTest::newRow("title, any case") << S("LISBON") << S(trip) << true << S() << S();
        QTest::newRow("latest message")
            << S("tram") << S(trip) << true << S("Take the tram up the hill.\n") << S("C-m2");
        QTest::newRow("untitled, message")
            << S("hill") << S() << true << S("Take the tram up the hill.\n") << S("C-m2");
        QTest::newRow("untitled, no match") << S("Lisbon") << S() << false << S() << S();
        QTest::newRow("no match") << S("Porto") << S(trip) << false << S() << S();
        // One space is a search: the title holds one.
        QTest::newRow("one space, title") << S(" ") << S(trip) << true << S() << S();
        QTest::newRow("one space, message")
            << S(" ") << S("Tram") << true << S("Take the tram up the hill.\n") << S("C-m2");
        // Accents count; nothing is folded.
        QTest::newRow("accents count") << S("cafe") << S("Café stops") << false << S() << S();
    }
    void searchKeepsTitleOrMessageMatches() {
        QFETCH(std::optional<QString>, search);
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, listed);
        QFETCH(std::optional<QString>, preview);
        QFETCH(std::optional<QString>, messageId);
        const auto conversation = historyConversation(
            QStringLiteral("C"), title, berlin(2026, 3, 18),
            {QStringLiteral("How do I get to the castle?"), QStringLiteral("Take the tram up the hill.\n")});
        const auto item =
            HistoryItem::make(Vantrel::HistorySearchEntry::of(conversation), search.value_or(QString()));
        QCOMPARE(item.has_value(), listed);
        if (!item)
            return;
        QCOMPARE(item->id, QStringLiteral("history_C"));
        QCOMPARE(item->conversationID, QStringLiteral("C"));
        QCOMPARE(item->searchPreview, preview);
        QCOMPARE(item->searchMessageID, messageId);
    }

    // The search reads a copy: what the tree gets after the copy was taken (a new message, a message
    // whose text grows) is not in it, and what it had stays.
    void aSnapshotKeepsWhatItWasTaken() {
        auto conversation = historyConversation(QStringLiteral("C"), QStringLiteral("Trip"),
                                                berlin(2026, 3, 18), {QStringLiteral("Where is the ferry?")});
        const QList<Tarvik::Conversation> list{conversation, conversation};
        const auto snapshot = Vantrel::historySearchSnapshot(list);
        QCOMPARE(snapshot.size(), 1);

        const Tarvik::TreeNodePtr leaf = conversation.currentLeafNode();
        leaf->setContent(historyMessage(leaf->id(), API::ConversationMessageAuthorRole::user,
                                        API::TextContent::fromText(QStringLiteral("Where is the tram?"))));
        const auto reply = Tarvik::TreeNode::make(
            QStringLiteral("C-m2"), Tarvik::Instant{1},
            historyMessage(QStringLiteral("C-m2"), API::ConversationMessageAuthorRole::assistant,
                           API::TextContent::fromText(QStringLiteral("By the pier."))));
        leaf->add(reply);
        conversation.title = QStringLiteral("Renamed");

        const auto found = [&snapshot](const QString &text) {
            const auto items = Vantrel::searchHistory(snapshot, text);
            return items.isEmpty() ? QString()
                                   : items.first().searchPreview.value_or(QStringLiteral("title"));
        };
        QCOMPARE(found(QStringLiteral("ferry")), QStringLiteral("Where is the ferry?"));
        QCOMPARE(found(QStringLiteral("trip")), QStringLiteral("title"));
        QCOMPARE(found(QStringLiteral("tram")), QString());
        QCOMPARE(found(QStringLiteral("pier")), QString());
    }

    void previewsNameEveryContentKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("preview");
        QTest::newRow("text parts, joined") << 0 << "Firstsecond";
        QTest::newRow("execution output") << 1 << "42";
        QTest::newRow("code") << 2 << "print(42)";
        QTest::newRow("system error") << 3 << "System error";
        QTest::newRow("unsupported") << 4 << "Unsupported content";
    }
    void previewsNameEveryContentKind() {
        QFETCH(int, kind);
        QFETCH(QString, preview);
        const QList<API::Content> contents{
            API::TextContent({QStringLiteral("First"), QStringLiteral("second")}),
            API::ExecutionOutputContent(QStringLiteral("42")),
            API::CodeContent(QStringLiteral("print(42)")),
            API::Content::SystemError{},
            API::Content::Unsupported{},
        };
        QCOMPARE(Vantrel::matchPreview(contents.at(kind)), preview);
    }

    // The search's finder agrees with QString's own search ignoring case: folding beyond ASCII, a
    // match at either end, one longer than the text, and characters outside the basic plane.
    void theFinderIgnoresCaseAsQStringDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::newRow("ascii") << "Take the TRAM up"
                               << "tram";
        QTest::newRow("at the start") << "Tram up"
                                      << "tRAM";
        QTest::newRow("at the end") << "up the hill"
                                    << "HILL";
        QTest::newRow("longer than the text") << "hill"
                                              << "hills";
        QTest::newRow("miss") << "Take the tram up the hill"
                              << "ferry";
        QTest::newRow("repeated prefix") << "aaaab"
                                         << "aab";
        QTest::newRow("greek final sigma") << "ΟΔΟΣ"
                                           << "οδος";
        QTest::newRow("greek, other sigma") << "οδος"
                                            << "ΟΔΟΣ";
        QTest::newRow("sharp s") << "Straße"
                                 << "STRASSE";
        QTest::newRow("kelvin sign") << "20 \u212A"
                                     << "20 k";
        QTest::newRow("accents count") << "Café"
                                       << "cafe";
        QTest::newRow("accented upper") << "CAFÉ"
                                        << "café";
        QTest::newRow("deseret") << QString::fromUcs4(U"x\U00010400y") << QString::fromUcs4(U"\U00010428Y");
        // The scan by the needle's two ends: units outside ASCII that fold to an end.
        QTest::newRow("kelvin sign first") << "the \u212Aelvin scale"
                                           << "KELVIN";
        QTest::newRow("long s last") << "the gaſ"
                                     << "GAS";
        QTest::newRow("an end beyond ASCII") << "Grüße aus Köln"
                                             << "KÖ";
        QTest::newRow("past eight units") << "Take the tram up the hill to the CASTLE"
                                          << "castle";
        QTest::newRow("one unit") << "Take the TRAM"
                                  << "m";
        QTest::newRow("empty needle") << "text"
                                      << "";
    }
    void theFinderIgnoresCaseAsQStringDoes() {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QCOMPARE(Vantrel::CaseInsensitiveFinder(needle).isFoundIn(text),
                 text.contains(needle, Qt::CaseInsensitive));
    }

    // A search over chunks of entries matched in parallel gives the items one by one in list order,
    // with a day's run that spans two chunks kept whole: every chunk size from one entry up.
    void aSearchInChunksEqualsOneByOne_data() {
        QTest::addColumn<QString>("search");
        QTest::newRow("no search") << QString();
        QTest::newRow("titles") << "trip 1";
        QTest::newRow("messages") << "FERRY";
        QTest::newRow("a miss") << "volcano";
    }
    void aSearchInChunksEqualsOneByOne() {
        QFETCH(QString, search);
        const HistoryDateFormatter formatter(berlinZone);
        QList<Tarvik::Conversation> list;
        for (int i = 0; i < 60; ++i) {
            const QString id = QStringLiteral("C%1").arg(i);
            // Three or four a day; every fifth has a message about the ferry.
            list << historyConversation(
                id, QStringLiteral("Trip %1").arg(i), berlin(2026, 3, 18, 10).addSecs(-i * 7 * 3600),
                {i % 5 == 0 ? QStringLiteral("When does the ferry leave?") : QStringLiteral("Hello"),
                 QStringLiteral("At nine.")});
        }
        const auto snapshot = Vantrel::historySearchSnapshot(list, &formatter);
        QStringList oneByOne;
        QDate day;
        for (const auto &entry : snapshot) {
            if (const auto item = HistoryItem::make(*entry, search)) {
                if (entry->day != day)
                    oneByOne << entry->day.toString(Qt::ISODate);
                day = entry->day;
                oneByOne << item->conversationID + ":" + item->searchPreview.value_or(QString());
            }
        }
        for (qsizetype chunkSize = 1; chunkSize <= 61; ++chunkSize) {
            QStringList chunked;
            for (const auto &run : Vantrel::searchHistoryByDay(snapshot, search, {}, chunkSize)) {
                chunked << run.day.toString(Qt::ISODate);
                for (const auto &item : run.items)
                    chunked << item.conversationID + ":" + item.searchPreview.value_or(QString());
            }
            QCOMPARE(chunked, oneByOne);
        }
    }

    // The finder agrees with QString's search at every place of a needle in texts of every length up
    // to twenty, found and missed by its last letter, across the eight units it compares at once.
    void theFinderAgreesAtEveryOffset() {
        const QStringList needles{"tram", "k", "Sk", "caf\u00e9s", "\u212Aa", "\u00c9t\u00e9"};
        for (const QString &needle : needles) {
            const Vantrel::CaseInsensitiveFinder finder(needle);
            const QString upper = needle.toUpper();
            QString missed = upper;
            missed.back() = u'#';
            for (qsizetype length = 0; length <= 20; ++length) {
                for (qsizetype at = 0; at <= length; ++at) {
                    for (const QString &placed : {upper, missed}) {
                        QString text(length, u'x');
                        text.insert(at, placed);
                        QVERIFY2(finder.isFoundIn(text) == text.contains(needle, Qt::CaseInsensitive),
                                 qPrintable(needle + " in " + text));
                    }
                }
            }
        }
    }

    // The scan by a needle's two ends compares units as they are: it holds only because no character
    // beyond the basic plane folds into ASCII, and finds the two units that do fold into it.
    void onlyTwoUnitsFoldIntoAscii() {
        for (char32_t c = 0x10000; c <= 0x10ffff; ++c)
            QVERIFY2(QChar::toCaseFolded(c) >= 0x80, qPrintable(QString::number(uint(c), 16)));
        QCOMPARE(Vantrel::CaseInsensitiveFinder::unitsFoldingTo(u'k'),
                 (Vantrel::CaseInsensitiveFinder::FoldingUnits{u'K', u'k', u'\u212A', u'K'}));
        QCOMPARE(Vantrel::CaseInsensitiveFinder::unitsFoldingTo(u's'),
                 (Vantrel::CaseInsensitiveFinder::FoldingUnits{u'S', u's', u'\u017F', u'S'}));
        QCOMPARE(Vantrel::CaseInsensitiveFinder::unitsFoldingTo(u'3'),
                 (Vantrel::CaseInsensitiveFinder::FoldingUnits{u'3', u'3', u'3', u'3'}));
    }

    // Items join the last section while their title repeats; a title that comes back after another
    // opens a section of its own (a list out of date order), and a repeated id is listed once.
    void sectionsAreRunsOfEqualTitles() {
        const HistoryDateFormatter formatter(berlinZone);
        const QDate today(2026, 3, 18);
        const QList<Tarvik::Conversation> list{
            historyConversation(QStringLiteral("A"), QStringLiteral("a"), berlin(2026, 3, 18, 11)),
            historyConversation(QStringLiteral("B"), QStringLiteral("b"), berlin(2026, 3, 18, 8)),
            historyConversation(QStringLiteral("A"), QStringLiteral("a again"), berlin(2026, 3, 17, 8)),
            historyConversation(QStringLiteral("C"), QStringLiteral("c"), berlin(2026, 3, 17, 7)),
            historyConversation(QStringLiteral("D"), QStringLiteral("d"), berlin(2026, 3, 10)),
            historyConversation(QStringLiteral("E"), QStringLiteral("e"), berlin(2026, 3, 18, 6)),
        };
        const auto sections = Vantrel::historySections(list, std::nullopt, formatter, today);
        QCOMPARE(sectionTitles(sections), (QStringList{"Today:2", "Yesterday:1", "Last week:1", "Today:1"}));
        QCOMPARE(sections.at(0).id, QStringLiteral("Today"));
        QCOMPARE(sections.at(1).items.first().conversationID, QStringLiteral("C"));
        QVERIFY(Vantrel::historySections({}, std::nullopt, formatter, today).isEmpty());
        // A search without matches leaves no sections.
        QVERIFY(Vantrel::historySections(list, QStringLiteral("zzz"), formatter, today).isEmpty());
    }
};

VANTREL_TEST_CLASS(HistorySectionsTest)
#include "HistorySectionsTest.moc"
