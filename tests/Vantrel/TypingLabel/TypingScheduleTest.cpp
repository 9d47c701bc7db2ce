// The typing greeting's units and timing: how texts split, where each unit stands, the time of each
// unit of a typing and of a deletion, and the caret's size for the system family.
#include "Vantrel/UI/TypingLabel/TypingSchedule.h"

#include "Styleguide/Fonts.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/TypingLabel/TextUnits.h"
#include <QFontInfo>
#include <QFontMetricsF>

using Vantrel::UnitGranularity;

// Checks exact results for one fixed 32 px font and hand-computed timings, with no window and no
// clock: times go in as plain seconds. Splitting and geometry come from the same textUnits call,
// so one test compares just the texts and another the rectangles. The two schedules are built from
// a unit count, and the caret from the font alone. The tests share no state and can run in any
// order; the data functions feed the slot of the same name one row at a time.
class TypingScheduleTest : public QObject {
    Q_OBJECT

    static QFont greetingFont() {
        QFont font(Styleguide::systemFamily());
        font.setPixelSize(32);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    // Drops the rectangles and keeps the order, so a whole split can be compared as one list.
    static QStringList textsOf(const QList<Vantrel::TextUnit> &units) {
        QStringList texts;
        for (const auto &unit : units)
            texts << unit.text;
        return texts;
    }

private slots:
    void textsSplitIntoUnits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("granularity");
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<QStringList>("units");
        const int word = int(UnitGranularity::word);
        const int character = int(UnitGranularity::character);
        QTest::newRow("characters") << QStringLiteral("Let’s create") << character << true
                                    << QStringList{"L", "e", "t", "’", "s", " ",
                                                   "c", "r", "e", "a", "t", "e"};
        // By words the space is no unit of its own, while by characters it is, as the row above
        // shows.
        QTest::newRow("words with symbols")
            << QStringLiteral("Hi, you!") << word << true << QStringList{"Hi", ",", "you", "!"};
        QTest::newRow("words") << QStringLiteral("Hi, you!") << word << false << QStringList{"Hi", "you"};
        // A word holding a symbol and the symbol, overlapping, the word first.
        QTest::newRow("symbol inside a word")
            << QStringLiteral("Let’s go") << word << true << QStringList{"Let’s", "’", "go"};
        // A flag and a family are one user-perceived character each.
        QTest::newRow("clusters") << QStringLiteral("a🇸🇪👩‍👩‍👧") << character << true
                                  << QStringList{"a", "🇸🇪", "👩‍👩‍👧"};
        // Empty text gives no units at all, not one empty unit.
        QTest::newRow("empty") << QString() << character << true << QStringList{};
    }
    void textsSplitIntoUnits() {
        QFETCH(QString, text);
        QFETCH(int, granularity);
        QFETCH(bool, symbols);
        QFETCH(QStringList, units);
        // The granularity travels through the table as an int and is cast back here. The width of
        // 300 does not matter to the result, as only texts are compared.
        QCOMPARE(
            textsOf(Vantrel::textUnits(text, greetingFont(), 300, UnitGranularity(granularity), symbols)),
            units);
    }

    // Units stand left to right on one centred line, each as wide as its text, none overlapping.
    void unitsStandWhereTheLayoutPutsThem() {
        const QFont font = greetingFont();
        const auto units =
            Vantrel::textUnits(QStringLiteral("Let’s create"), font, 390, UnitGranularity::character, true);
        QCOMPARE(units.size(), 12);
        const QFontMetricsF metrics(font);
        const qreal total = metrics.horizontalAdvance(QStringLiteral("Let’s create"));
        // The line is centred in 390, so half of what the text leaves free lies before the first
        // unit. The tolerance leaves room for rounding in the layout.
        QVERIFY(qAbs(units.first().rect.left() - (390 - total) / 2) < 1.5);
        for (qsizetype i = 1; i < units.size(); ++i) {
            QVERIFY(qAbs(units[i].rect.left() - units[i - 1].rect.right()) < 0.01);
            QCOMPARE(units[i].rect.top(), units[0].rect.top());
            QCOMPARE(units[i].rect.height(), units[0].rect.height());
        }
        QVERIFY(qAbs(units[0].rect.height() - metrics.height()) < 1);
        QVERIFY(units[5].rect.width() > 0); // the space takes its width
    }

    void typingSharesTheDurationOut() {
        const auto typing = Vantrel::TypingSchedule::typing(12);
        // 0.6 s over 12 units is 0.05 s each, so the last unit, index 11, starts at 11 × 0.05 =
        // 0.55 and ends at 0.6.
        QCOMPARE(typing.unitSeconds, 0.05);
        QCOMPARE(typing.startOf(11), 0.55);
        // QCOMPARE on doubles is relative, so against 0.0 it passes only for exactly zero.
        QCOMPARE(typing.progress(11, 0.55), 0.0);
        QCOMPARE(typing.progress(11, 0.6), 1.0);
        // The spring moves without overshoot.
        double last = 0;
        for (double t = 0.55; t < 0.6; t += 0.002) {
            const double p = typing.progress(11, t);
            QVERIFY(p >= last && p <= 1);
            last = p;
        }
        // Halfway through its slot the unit is already past half of its movement.
        QVERIFY(typing.progress(11, 0.575) > 0.5);
        // No units still gives the full 0.6 s, so the count must not be used as a zero divisor.
        QCOMPARE(Vantrel::TypingSchedule::typing(0).unitSeconds, 0.6);
    }

    void deletionTakesWholeMilliseconds_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("animation");
        QTest::addColumn<int>("completion");
        QTest::newRow("12 in 0.3 s") << 12 << 0.3 << 25 << 125 << 300;
        // 300 / 14 is about 21.4 ms, which becomes 21; the whole then takes 14 × 21 = 294 ms, a
        // little less than asked. The animation is five intervals, 105 ms.
        QTest::newRow("14 in 0.3 s") << 14 << 0.3 << 21 << 105 << 294;
        QTest::newRow("10 by default")
            << 10 << Vantrel::TypingSchedule::defaultDeletionSeconds << 30 << 150 << 300;
        QTest::newRow("10 in 0.25 s") << 10 << 0.25 << 25 << 125 << 250;
        // With no units the interval is the whole 300 ms, but completion is 0 × 300 = 0, so there
        // is nothing to wait for.
        QTest::newRow("nothing shown") << 0 << 0.3 << 300 << 1500 << 0;
    }
    void deletionTakesWholeMilliseconds() {
        QFETCH(int, units);
        QFETCH(double, seconds);
        QFETCH(int, interval);
        QFETCH(int, animation);
        QFETCH(int, completion);
        const auto deletion = Vantrel::DeletionSchedule::of(units, seconds);
        QCOMPARE(deletion.interval.count(), interval);
        QCOMPARE(deletion.animation().count(), animation);
        QCOMPARE(deletion.completion().count(), completion);
    }

    void caretFollowsTheCapHeight() {
        const QFont font = greetingFont();
        // QFontInfo tells the family really used, so a fallback font fails here before its metrics
        // are measured.
        QCOMPARE(QFontInfo(font).family(), Styleguide::systemFamily());
        const auto caret = Vantrel::CaretMetrics::of(font);
        const qreal capHeight = QFontMetricsF(font).capHeight();
        // The cap height must lie between half the pixel size and all of it, which catches a zero
        // or unscaled metric that the ratios below would let through.
        QVERIFY(capHeight > 16 && capHeight < 32);
        // A cap height of 20 would give a diameter of 28 and a gap of 2.24.
        QCOMPARE(caret.diameter, 1.4 * capHeight);
        QCOMPARE(caret.gap, 0.08 * caret.diameter);
    }
};

VANTREL_GUI_TEST_CLASS(TypingScheduleTest)
#include "TypingScheduleTest.moc"
