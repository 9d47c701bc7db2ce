/*
 * Checks the path from a published value to a log record. log and diffLog wrap a publisher, turn
 * each value, or its difference from the previous one, into text, write it at the level picked by
 * a LogWrapper member pointer and pass the value on to the subscriber. SyncPublished delivers its
 * current value during subscribe and later ones during set, so the tests compare straight away
 * without an event loop. The line format of PrintLogger and the text forms made by Platform::Dump
 * are checked on their own.
 */
#include "Logging/LogOperators.h"
#include "LogRecorder.h"
#include "Logging/PrintLogger.h"
#include "Platform/Dump/Dump.h"
#include "Platform/Reactive/SyncPublished.h"
#include "Support/TestMain.h"

#include <QJsonArray>

using namespace Logging;
using namespace LoggingTestSupport;

namespace {

struct Blanks {
    bool operator==(const Blanks &) const = default;
};
QDebug operator<<(QDebug debug, const Blanks &) {
    // Streams as spaces alone: QDebug writes a const char * without quotes, while a QString would
    // get them and no longer be blank.
    return debug << "   ";
}

struct Draft {
    QString title;
    int count = 0;
    bool operator==(const Draft &) const = default;
    // QJsonObject keeps its keys sorted, so dumps show count before title whatever the order here.
    QJsonValue toJson() const { return QJsonObject{{"title", title}, {"count", count}}; }
};

struct Fixture {
    // Declared before log, whose initializer uses this pointer; members are initialized in
    // declaration order.
    std::shared_ptr<RecordingLogger> recorder = std::make_shared<RecordingLogger>();
    Log log{recorder};
};

} // namespace

class LogOperatorsTest : public QObject {
    Q_OBJECT

private slots:
    void printLoggerPrintsCategoryAndMessageAndTheErrorOnlyAtLevelError() {
        QStringList lines;
        PrintLogger logger(QStringLiteral("main"), [&lines](const QString &line) { lines << line; });
        const LogError failure(QStringLiteral("APIError"), QStringLiteral("status 500"));
        logger.debug("hello", failure, {{"a", 1}});
        logger.info("hello", failure);
        logger.notice("hello");
        logger.warn("hello", failure);
        logger.error("hello", failure, {{"a", 1}});
        logger.error("hello");
        logger.critical("hello", failure);
        // Only error prints the error, or nil when none is given; critical drops it like the lower
        // levels, and the properties with a = 1 appear nowhere.
        QCOMPARE(lines,
                 (QStringList{"[main]: hello", "[main]: hello", "[main]: hello", "[main]: hello",
                              "[main]: hello APIError: status 500", "[main]: hello nil", "[main]: hello"}));
    }

    void logWrapperSelectsTheLevelByMember_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("level");
        const QStringList levels{"debug", "info", "notice", "warn", "error", "critical"};
        for (int i = 0; i < levels.size(); ++i)
            QTest::newRow(qPrintable(levels[i])) << i << levels[i];
    }
    void logWrapperSelectsTheLevelByMember() {
        QFETCH(int, index);
        QFETCH(QString, level);
        // Has to keep the order of the level names in the data function, since the row index picks
        // the member here.
        const LevelSelector selectors[] = {&LogWrapper::debug, &LogWrapper::info,  &LogWrapper::notice,
                                           &LogWrapper::warn,  &LogWrapper::error, &LogWrapper::critical};
        Fixture f;
        const LogWrapper wrapper(f.log);
        (wrapper.*selectors[index])("m", LogError("K", "M"), {{"k", "v"}});
        QCOMPARE(f.recorder->calls().size(), std::size_t(1));
        QCOMPARE(f.recorder->calls()[0], (Call{level, "m", "K: M", {{"k", "v"}}}));
    }

    void logOperatorLogsPrefixBlankAndDescriptionAndPassesValuesOn() {
        Fixture f;
        Platform::SyncPublished<QString> source(QStringLiteral("first"));
        QStringList seen;
        auto subscription =
            Logging::log(source.publisher(), f.log, &LogWrapper::info, QStringLiteral("title:"))
                .subscribe(this, [&seen](const QString &value) { seen << value; });
        source.set(QStringLiteral("second"));
        QCOMPARE(seen, (QStringList{"first", "second"}));
        QCOMPARE(f.recorder->calls().size(), std::size_t(2));
        // A space joins prefix and description, and a string is described in quotes: title: and
        // first give title: "first".
        QCOMPARE(f.recorder->calls()[0], (Call{"info", "title: \"first\"", {}, {}}));
        QCOMPARE(f.recorder->calls()[1].message, QStringLiteral("title: \"second\""));
    }

    void logOperatorWithoutPrefixLogsNothingForABlankDescription() {
        Fixture f;
        Platform::SyncPublished<Blanks> source;
        int delivered = 0;
        auto subscription = Logging::log(source.publisher(), f.log, &LogWrapper::error)
                                .subscribe(this, [&delivered](const Blanks &) { ++delivered; });
        QCOMPARE(delivered, 1);
        QVERIFY(f.recorder->calls().empty());
        // A number without prefix is logged as it is.
        Platform::SyncPublished<int> numbers(7);
        auto more = Logging::log(numbers.publisher(), f.log, &LogWrapper::warn).subscribe(this, [](int) {});
        QCOMPARE(f.recorder->calls().at(0), (Call{"warn", "7", {}, {}}));
    }

    void diffLogLogsTheDifferenceFromThePreviousValue() {
        Fixture f;
        Platform::SyncPublished<Draft> source(Draft{"Hello", 1});
        std::vector<Draft> seen;
        auto subscription = Logging::diffLog(source.publisher(), f.log, &LogWrapper::debug)
                                .subscribe(this, [&seen](const Draft &d) { seen.push_back(d); });
        source.set(Draft{"Hello", 2});
        source.set(Draft{"Hello", 2}); // equal: nothing logged, still emitted
        QCOMPARE(seen.size(), std::size_t(3));
        QCOMPARE(f.recorder->calls().size(), std::size_t(2));
        // The first value has no predecessor and is compared with nil, so the whole object counts
        // as added.
        QCOMPARE(f.recorder->calls()[0].message, QStringLiteral("- nil\n"
                                                                "+ {\n"
                                                                "+   \"count\": 1,\n"
                                                                "+   \"title\": \"Hello\"\n"
                                                                "+ }"));
        // Two columns at the left hold the mark: the count line appears once with its old and once
        // with its new value, and unchanged lines get two spaces.
        QCOMPARE(f.recorder->calls()[1].message, QStringLiteral("  {\n"
                                                                "-   \"count\": 1,\n"
                                                                "+   \"count\": 2,\n"
                                                                "    \"title\": \"Hello\"\n"
                                                                "  }"));
    }

    void diffLogWithPrefixLogsThePrefixAloneForAnEqualValue() {
        Fixture f;
        Platform::SyncPublished<int> source(1);
        int delivered = 0;
        auto subscription =
            Logging::diffLog(source.publisher(), f.log, &LogWrapper::notice, QStringLiteral("n:"))
                .subscribe(this, [&delivered](int) { ++delivered; });
        source.set(1);
        QCOMPARE(delivered, 2);
        QCOMPARE(f.recorder->calls().size(), std::size_t(2));
        // Unlike log, diffLog puts no space after the prefix. The second value equals the first,
        // so its empty difference leaves the bare n:, where a call without prefix would log
        // nothing.
        QCOMPARE(f.recorder->calls()[0].message, QStringLiteral("n:- nil\n+ 1"));
        QCOMPARE(f.recorder->calls()[1], (Call{"notice", "n:", {}, {}}));
    }

    void dumpOfNestedJsonAndItsDifference() {
        const QJsonObject before{{"a", QJsonArray{1, 2}}, {"b", QJsonObject{}}, {"c", "x"}};
        const QJsonObject after{{"a", QJsonArray{1, 3}}, {"b", QJsonObject{}}, {"c", "x"}};
        QCOMPARE(Platform::Dump::jsonLines(before), (QStringList{"{", "  \"a\": [", "    1,", "    2", "  ],",
                                                                 "  \"b\": {},", "  \"c\": \"x\"", "}"}));
        // Only the line whose text changed is marked: 2 becomes 3 inside a, while the brackets
        // around it and the other keys are kept as context.
        QCOMPARE(Platform::Dump::diff(std::optional<QJsonObject>(before), after).value(),
                 QStringLiteral("  {\n    \"a\": [\n      1,\n-     2\n+     3\n    ],\n    \"b\": {},\n"
                                "    \"c\": \"x\"\n  }"));
        // Equal values give no difference at all, an empty optional rather than a text of unmarked
        // lines.
        QVERIFY(!Platform::Dump::diff(std::optional<QJsonObject>(before), before));
        // description stays compact and on one line, unlike jsonLines, and escapes quotes within a
        // string.
        QCOMPARE(Platform::Dump::description(QStringLiteral("a \"q\"")), QStringLiteral("\"a \\\"q\\\"\""));
        QCOMPARE(Platform::Dump::description(Draft{"t", 1}), QStringLiteral("{\"count\":1,\"title\":\"t\"}"));
    }
};

VANTREL_TEST_CLASS(LogOperatorsTest)
#include "LogOperatorsTest.moc"
