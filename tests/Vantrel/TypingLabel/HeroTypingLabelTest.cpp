// The typing label rendered offscreen on a clock the test moves: half-way through a typing the typed
// units show and the rest wait, the typed part and the caret are centred together; a deletion
// shrinks the units away, moves the rest over and brings the caret back to the centre; the caret
// flies into a new reply's indicator when the caret is shown, and only then.
#include "Styleguide/Fonts.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace std::chrono_literals;

class HeroTypingLabelTest : public QObject {
    Q_OBJECT

    static constexpr int side = 390;
    std::shared_ptr<Platform::ManualClock> clock;
    std::shared_ptr<Vantrel::CursorEvents> cursorEvents;
    std::unique_ptr<Vantrel::TypingGreeting> typing;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> label;

    // A millisecond at a time (a sleep begun on waking is due within the same stretch), then one
    // frame of the label.
    void advance(std::chrono::milliseconds by) {
        for (auto i = 0ms; i < by; i += 1ms) {
            clock->advance(1ms);
            QCoreApplication::processEvents();
        }
        QVERIFY(QMetaObject::invokeMethod(label.get(), "step"));
    }
    // Shows greeting typed to its end.
    void show(const QString &greeting) {
        label->setProperty("greeting", greeting);
        advance(1500ms);
    }
    QQuickItem *caret() const { return label->findChild<QQuickItem *>(QStringLiteral("caret")); }
    QList<QQuickItem *> units() const {
        QList<QQuickItem *> items;
        for (QQuickItem *child : label->childItems())
            if (child->objectName() == QLatin1String("unit"))
                items << child;
        std::ranges::sort(items, {}, &QQuickItem::x);
        return items;
    }
    // The drawn extent of an item, its transforms included.
    QRectF drawn(QQuickItem *item) const {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    qreal caretCentre() const { return drawn(caret()).center().x(); }
    // Bright pixels of the grabbed window in the band of the text, between x0 and x1.
    static int lit(const QImage &picture, int x0, int x1) {
        int count = 0;
        for (int y = 150; y < 240; ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, picture.width()); ++x)
                count += qGray(picture.pixel(x, y)) > 128;
        return count;
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        window.resize(side, side);
        window.setColor(Qt::black);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void init() {
        clock = std::make_shared<Platform::ManualClock>();
        cursorEvents = std::make_shared<Vantrel::CursorEvents>();
        typing = std::make_unique<Vantrel::TypingGreeting>(
            Vantrel::TypingGreeting::Dependencies{clock,
                                                  std::make_shared<Platform::Haptics::SilentHapticEngine>(),
                                                  [] { return 0.5; }, cursorEvents},
            QFont(), 0);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/HeroTypingLabel.qml")));
        // Qt 6.4 crashes making a component that did not load.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        label.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("typing"), QVariant::fromValue(typing.get())},
             {QStringLiteral("color"), QColor(Qt::white)},
             {QStringLiteral("width"), side},
             {QStringLiteral("height"), side}})));
        QVERIFY2(label, qPrintable(component.errorString()));
        label->setParentItem(window.contentItem());
        // The blank the label starts with goes first.
        advance(1s);
    }
    void cleanup() {
        label.reset();
        typing.reset();
        TestSupport::drainEvents();
    }

    void theFontIsTheSystemFamilySemibold() {
        QCOMPARE(typing->font().family(), Styleguide::systemFamily());
        QCOMPARE(typing->font().pixelSize(), 32);
        QCOMPARE(typing->font().weight(), QFont::DemiBold);
        const Vantrel::CaretMetrics metrics = Vantrel::CaretMetrics::of(typing->font());
        QCOMPARE(caret()->width(), metrics.diameter);
        QCOMPARE(typing->layoutWidth(), qreal(side));
    }

    void halfTypedGreetingRenders() {
        label->setProperty("greeting", QStringLiteral("Let’s create"));
        advance(Vantrel::TypingSchedule::pause);
        // Each unit takes 50 ms: at 265 ms five have come in and the sixth is on its way.
        advance(265ms);
        const QList<QQuickItem *> items = units();
        QCOMPARE(items.size(), 12);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(items[i]->opacity(), 1.0);
        QVERIFY(items[5]->opacity() > 0 && items[5]->opacity() < 1);
        for (int i = 6; i < 12; ++i)
            QCOMPARE(items[i]->opacity(), 0.0);
        // The one on its way is still smaller and lower than where it lands.
        QVERIFY(drawn(items[5]).height() < items[5]->height());
        // The typed part and the caret are centred together; the caret stands after the typed part.
        const qreal left = drawn(items[0]).left();
        const qreal right = drawn(caret()).right();
        QVERIFY2(qAbs((left + right) / 2 - side / 2.0) < 2,
                 qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
        QVERIFY(drawn(caret()).left() > drawn(items[4]).right());

        const QImage picture = window.grabWindow();
        QVERIFY(lit(picture, int(left), int(drawn(caret()).left())) > 50);
        QVERIFY(lit(picture, int(drawn(caret()).left()), int(right) + 1) > 20);
        QCOMPARE(lit(picture, int(right) + 2, side), 0);
        QCOMPARE(lit(picture, 0, int(left) - 1), 0);

        // Typed to its end: every unit shows at full size, no unit moves any more.
        advance(400ms);
        for (QQuickItem *unit : units()) {
            QCOMPARE(unit->opacity(), 1.0);
            QCOMPARE(drawn(unit).height(), unit->height());
        }
        QVERIFY(!label->property("moving").toBool());
        const qreal typedLeft = drawn(units().first()).left();
        QVERIFY(qAbs((typedLeft + drawn(caret()).right()) / 2 - side / 2.0) < 2);
    }

    // A text typed before the label had its width stands on one line once it has it.
    void aTextTypedBeforeTheLayoutIsLaidOutAgain() {
        label->setWidth(0);
        show(QStringLiteral("Hello"));
        label->setWidth(side);
        advance(0ms);
        const QList<QQuickItem *> items = units();
        QCOMPARE(items.size(), 5);
        for (QQuickItem *unit : items)
            QCOMPARE(unit->y(), items.first()->y());
        QVERIFY(qAbs((drawn(items.first()).left() + drawn(caret()).right()) / 2 - side / 2.0) < 2);
    }

    // A greeting typed to its end, then the label resized as a window is widened or narrowed: with no
    // frame of its own to come (nothing moves), the caret stays its gap after the last letter, on the
    // letters' line, and the two stay centred together.
    void theCaretStaysAfterTheGreetingAtEveryWidth_data() {
        QTest::addColumn<int>("width");
        for (const int width : {320, 389, 391, 480, 600, 844, 1024, 1280})
            QTest::newRow(qPrintable(QString::number(width))) << width;
    }
    void theCaretStaysAfterTheGreetingAtEveryWidth() {
        QFETCH(int, width);
        label->setProperty("pixelSize", 26);
        show(QStringLiteral("Vantrel"));
        QVERIFY(!label->property("moving").toBool());
        label->setSize(QSizeF(width, side));
        QCoreApplication::processEvents();
        const QList<QQuickItem *> items = units();
        QCOMPARE(items.size(), 7);
        const QRectF last = drawn(items.last());
        const QRectF dot = drawn(caret());
        const qreal gap = Vantrel::CaretMetrics::of(typing->font()).gap;
        QVERIFY2(qAbs(dot.left() - last.right() - gap) < 0.5,
                 qPrintable(QStringLiteral("the last letter ends at %1, the dot starts at %2")
                                .arg(last.right())
                                .arg(dot.left())));
        QVERIFY(qAbs(dot.center().y() - last.center().y()) < 0.5);
        QVERIFY(qAbs((drawn(items.first()).left() + dot.right()) / 2 - width / 2.0) < 2);
        label->setSize(QSizeF(side, side));
    }

    // A new colour reaches the caret and the units typed after it; the units already shown keep
    // theirs, or, where the label says so, take it too.
    void shownUnitsKeepTheirColour_data() {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept") << true;
        QTest::newRow("followed") << false;
    }
    void shownUnitsKeepTheirColour() {
        QFETCH(bool, kept);
        label->setProperty("unitsKeepTheirColor", kept);
        show(QStringLiteral("Hello"));
        label->setProperty("color", QColor(Qt::red));
        QCOMPARE(units().first()->property("color").value<QColor>(),
                 kept ? QColor(Qt::white) : QColor(Qt::red));
        QTRY_COMPARE_WITH_TIMEOUT(caret()->property("color").value<QColor>(), QColor(Qt::red),
                                  TestSupport::eventWaitMs);
        show(QStringLiteral("Hi"));
        QCOMPARE(units().first()->property("color").value<QColor>(), QColor(Qt::red));
    }

    void deletionTakesTheUnitsAwayAndCentresTheCaret() {
        show(QStringLiteral("Hello"));
        const QList<QQuickItem *> items = units();
        const qreal firstBefore = drawn(items[0]).left();
        const qreal typedCaret = caretCentre();
        // 300 ms for five units: 60 ms each, each animating for 300 ms.
        label->setProperty("greeting", QString());
        advance(150ms);
        QCOMPARE(typing->removed(), 3);
        // The last unit, half-way out, is smaller, lower and fainter; the first stays and has moved
        // right; the caret walked back.
        QVERIFY(items[4]->opacity() < 1 && items[4]->opacity() > 0);
        QVERIFY(drawn(items[4]).height() < items[4]->height());
        QCOMPARE(items[0]->opacity(), 1.0);
        QVERIFY(drawn(items[0]).left() > firstBefore);
        QVERIFY(caretCentre() < typedCaret);
        advance(500ms);
        for (QQuickItem *unit : items)
            QCOMPARE(unit->opacity(), 0.0);
        QVERIFY(qAbs(caretCentre() - side / 2.0) < 0.5);
        // The empty greeting types nothing; the caret stays in the centre.
        advance(Vantrel::TypingSchedule::pause);
        QCOMPARE(typing->typedText(), QString());
        QVERIFY(units().isEmpty());
        QVERIFY(qAbs(caretCentre() - side / 2.0) < 0.5);
        QVERIFY(qAbs(drawn(caret()).center().y() - side / 2.0) < 0.5);
    }

    // Through the whole deletion, frame by frame, every unit still showing ends before the caret:
    // the caret walks back over no letter, however many units are on their way out at once.
    void theCaretCoversNoLetterWhileDeleting_data() {
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<double>("seconds");
        QTest::newRow("five units in 0.3 s") << QStringLiteral("Hello") << 0.3;
        QTest::newRow("twelve units in 0.25 s") << QStringLiteral("Let’s create") << 0.25;
    }
    void theCaretCoversNoLetterWhileDeleting() {
        QFETCH(QString, greeting);
        QFETCH(double, seconds);
        show(greeting);
        label->setProperty("deletionSeconds", seconds);
        label->setProperty("greeting", QString());
        int fading = 0;
        for (int frame = 0; frame < 70; ++frame) {
            advance(8ms);
            const qreal caretLeft = drawn(caret()).left();
            for (QQuickItem *unit : units()) {
                if (unit->opacity() <= 0)
                    continue;
                fading += unit->opacity() < 1;
                QVERIFY2(drawn(unit).right() <= caretLeft + 0.01,
                         qPrintable(QStringLiteral("%1 at %2 ms: unit %3 ends at %4, the caret starts at %5")
                                        .arg(greeting)
                                        .arg(8 * (frame + 1))
                                        .arg(unit->property("text").toString())
                                        .arg(drawn(unit).right())
                                        .arg(caretLeft)));
            }
        }
        QVERIFY(fading > 0);
        advance(300ms);
        QVERIFY(qAbs(caretCentre() - side / 2.0) < 0.5);
    }

    // The caret's image travels to the indicator's first character, grows to its width, hides the
    // indicator's text on the way and then goes, leaving the caret and the text shown.
    void theCaretFliesIntoANewReply() {
        show(QStringLiteral("Vantrel"));
        QQuickItem list(window.contentItem());
        list.setSize(QSizeF(side, side));
        QQuickItem indicator(&list);
        const qreal d = caret()->width();
        const QRectF target(40, 300, 2 * d, 2 * d);
        qreal lastScale = 0;
        QPointF lastCentre;
        QObject::connect(&list, &QQuickItem::childrenChanged, &list, [&] {
            for (QQuickItem *child : list.childItems())
                if (child != &indicator)
                    QObject::connect(child, &QQuickItem::scaleChanged, child, [&, child] {
                        lastScale = child->scale();
                        lastCentre =
                            child->mapRectToItem(&list, QRectF(0, 0, child->width(), child->height()))
                                .center();
                    });
        });

        cursorEvents->send({target, &list, &indicator});
        QCoreApplication::processEvents();
        QVERIFY(!caret()->isVisible());
        QVERIFY(!indicator.isVisible());
        QCOMPARE(list.childItems().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(list.childItems().size(), 1, TestSupport::eventWaitMs);
        QCOMPARE(lastScale, 2.0);
        QVERIFY(qAbs(lastCentre.x() - target.center().x()) < 0.5);
        QVERIFY(qAbs(lastCentre.y() - target.center().y()) < 0.5);
        QVERIFY(caret()->isVisible());
        QVERIFY(indicator.isVisible());

        // A label that is not shown has no caret to fly.
        label->setVisible(false);
        cursorEvents->send({target, &list, &indicator});
        QCoreApplication::processEvents();
        QCOMPARE(list.childItems().size(), 1);
        QVERIFY(indicator.isVisible());
    }
};

VANTREL_GUI_TEST_CLASS(HeroTypingLabelTest)
#include "HeroTypingLabelTest.moc"
