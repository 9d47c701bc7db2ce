// The typing greeting over time, on a clock the test moves: a greeting typed after the pause with a
// tap per unit, the old text deleted unit by unit first, an equal greeting starting nothing, and
// greetings that change while a run is under way ending on the latest one.
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"
#include "Styleguide/Fonts.h"
#include "Support/RecordingHapticEngine.h"
#include "Support/TestMain.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

class TypingGreetingTest : public QObject {
    Q_OBJECT

    struct Greeting {
        std::shared_ptr<Platform::ManualClock> clock = std::make_shared<Platform::ManualClock>();
        std::shared_ptr<TestSupport::RecordingHapticEngine> haptics =
            std::make_shared<TestSupport::RecordingHapticEngine>();
        Vantrel::TypingGreeting model{{clock, haptics, [] { return 0.5; }, nullptr}, font(), 390};

        static QFont font() {
            QFont f(Styleguide::systemFamily());
            f.setPixelSize(32);
            f.setWeight(QFont::DemiBold);
            return f;
        }
        // A millisecond at a time: a sleep begun on waking is due within the same stretch.
        void advance(std::chrono::milliseconds by) {
            for (auto i = 0ms; i < by; i += 1ms) {
                clock->advance(1ms);
                QCoreApplication::processEvents();
            }
            TestSupport::drainEvents();
        }
        // Types text from a label that shows nothing yet, to its end.
        void typed(const QString &text) {
            model.setGreeting(text);
            advance(Vantrel::TypingSchedule::pause);
            advance(1s);
            haptics->calls.clear();
        }
        int shown() const { return int(model.units().size()) - model.removed(); }
    };

private slots:
    void typesAfterThePauseWithATapPerUnit() {
        Greeting g;
        QSignalSpy started(&g.model, &Vantrel::TypingGreeting::typingStarted);
        g.model.setGreeting(QStringLiteral("Let’s create"));
        g.advance(399ms);
        QCOMPARE(started.size(), 0);
        g.advance(1ms);
        QCOMPARE(started.size(), 1);
        QCOMPARE(g.model.typedText(), QStringLiteral("Let’s create"));
        QCOMPARE(g.model.units().size(), 12);
        QCOMPARE(g.model.typing().unitSeconds, 0.05);
        // The first tap at once, the others one unit apart: the last at 0.55 s.
        QCOMPARE(g.haptics->calls.size(), 1);
        g.advance(500ms);
        QCOMPARE(g.haptics->calls.size(), 11);
        g.advance(50ms);
        QCOMPARE(g.haptics->calls, QStringList(12, QStringLiteral("0.55")));
        QCOMPARE(g.model.typingElapsed(), 0.55);
    }

    void deletesUnitByUnitThenTypes() {
        Greeting g;
        g.typed(QStringLiteral("Hello there"));
        g.model.setGreeting(QStringLiteral("Bye"));
        // 11 units in 0.3 s: one every 27 ms, the first at once.
        QCOMPARE(g.shown(), 10);
        QCOMPARE(g.model.deletion().interval, 27ms);
        g.advance(27ms);
        QCOMPARE(g.shown(), 9);
        g.advance(27ms * 9);
        QCOMPARE(g.shown(), 0);
        QCOMPARE(g.haptics->calls, QStringList(11, QStringLiteral("transient 0.35")));
        g.advance(27ms + 399ms);
        QCOMPARE(g.model.typedText(), QStringLiteral("Hello there"));
        g.advance(1ms);
        QCOMPARE(g.model.typedText(), QStringLiteral("Bye"));
        QCOMPARE(g.shown(), 3);
    }

    void anEqualGreetingStartsNothing() {
        Greeting g;
        g.typed(QStringLiteral("Hello"));
        QSignalSpy removed(&g.model, &Vantrel::TypingGreeting::unitRemoved);
        g.model.setGreeting(QStringLiteral("Hello"));
        g.advance(2s);
        QCOMPARE(removed.size(), 0);
        QVERIFY(g.haptics->calls.isEmpty());
    }

    // Whatever comes while a run is under way, one typing follows, of the latest greeting: a change
    // back to the typed text during the deletion retypes it instead of leaving the label blank.
    void changesDuringARunEndOnTheLatestGreeting_data() {
        QTest::addColumn<QStringList>("greetings");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<QString>("ends");
        QTest::newRow("back during the deletion") << QStringList{"Bye", "Hello"} << 40 << "Hello";
        QTest::newRow("another during the deletion") << QStringList{"Bye", "Hi"} << 40 << "Hi";
        QTest::newRow("another during the pause") << QStringList{"Bye", "Hi"} << 450 << "Hi";
        QTest::newRow("back during the pause") << QStringList{"Bye", "Hello"} << 450 << "Hello";
    }
    void changesDuringARunEndOnTheLatestGreeting() {
        QFETCH(QStringList, greetings);
        QFETCH(int, afterMs);
        QFETCH(QString, ends);
        Greeting g;
        g.typed(QStringLiteral("Hello"));
        QSignalSpy started(&g.model, &Vantrel::TypingGreeting::typingStarted);
        g.model.setGreeting(greetings[0]);
        g.advance(std::chrono::milliseconds(afterMs));
        g.model.setGreeting(greetings[1]);
        g.advance(2s);
        QCOMPARE(started.size(), 1);
        QCOMPARE(g.model.typedText(), ends);
        QCOMPARE(g.shown(), int(ends.size()));
        g.advance(2s);
        QCOMPARE(started.size(), 1);
    }

    void nothingShownTypesAfterThePauseAlone() {
        Greeting g;
        g.typed(QString());
        QCOMPARE(g.model.units().size(), 0);
        g.model.setGreeting(QStringLiteral("Hi"));
        QCOMPARE(g.model.deletion().completion(), 0ms);
        g.advance(Vantrel::TypingSchedule::pause);
        QCOMPARE(g.model.typedText(), QStringLiteral("Hi"));
    }

    void aCoveredLabelTapsNothing() {
        Greeting g;
        g.model.setCovered(true);
        g.typed(QStringLiteral("Hello"));
        g.model.setGreeting(QStringLiteral("Bye"));
        g.advance(2s);
        QVERIFY(g.haptics->calls.isEmpty());
    }
};

VANTREL_GUI_TEST_CLASS(TypingGreetingTest)
#include "TypingGreetingTest.moc"
