// The design system's values and rules: the brand lists and pairings, colours from hex numbers, the
// gradient as views draw it, named colours, the type scale times the user's text scale, the mapped
// families, the appearance's scheme (choice, system, forced dark), the setting's icon, symbols and
// vectors, the keyboard readers, and the segmented control's size following the preference.
#include "Settings/UserDefaultsSettings.h"
#include "Styleguide/Appearance.h"
#include "Styleguide/BrandColors.h"
#include "Styleguide/Fonts.h"
#include "Styleguide/Keyboard.h"
#include "Styleguide/KitPalette.h"
#include "Styleguide/Sample.h"
#include "Styleguide/SegmentedControlSupport.h"
#include "Styleguide/Symbols.h"
#include "Styleguide/TypeScale.h"
#include "Styleguide/Typography.h"
#include "Support/Await.h"
#include "Support/RecordingHapticEngine.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/MarkdownCompiler.h"

#include <QDirIterator>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <set>

using namespace Styleguide;
using Settings::ColorSchemeSetting;

namespace {

// The tolerance is absolute, which suits colour channels and stop locations of about 1. A NaN on
// either side makes this false, so it can't pass as a match.
bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

// Opacity counts like the other channels, so two colours that differ only in transparency are not
// near.
bool near(const KitColor &a, const KitColor &b) {
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue) && near(a.opacity, b.opacity);
}

// Text for failure messages. QString::arg prints six significant digits by default, so two colours
// that fail the 1e-9 comparison may still print alike.
QString describe(const KitColor &c) {
    return QStringLiteral("(%1, %2, %3, %4)").arg(c.red).arg(c.green).arg(c.blue).arg(c.opacity);
}

// Changes just the window colour of a copy of the application's palette, the part that the
// appearance test uses to stand for a light or a dark system.
QPalette paletteWithWindow(const QColor &window) {
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, window);
    return palette;
}

// Every symbol name the app's sources ask for. In QML: each literal given to a symbol property
// (symbol, symbolName, imageName, glyph, a SymbolIcon's name), on its line or on the lines of a
// conditional that go on below it, but not one it is compared with; and every literal in the
// symbols' dotted form ("doc.on.doc"). In the C++ of the screens: every dotted literal, and what
// a function named for a symbol's or an icon's name returns. The table itself is not read.
QStringList symbolNamesInSources(const QString &root) {
    // The first group catches a comparison operator just before the literal and the second the
    // name itself. In `state === "done" ? "checkmark" : "xmark"` the match for done has a filled
    // first group and is dropped, while checkmark and xmark are kept.
    static const QRegularExpression literal(
        QStringLiteral(R"re((===?|!==?)?\s*"([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"));
    // The empty first group is there so that the name is group 2 here as well, which lets one
    // collector serve both patterns. Since that group is never filled, a dotted name counts even
    // where it is compared with something.
    static const QRegularExpression dotted(QStringLiteral(R"re(()"([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re"));
    // The match ends just past the colon, and the search for literals starts there, so text
    // earlier on the line is not taken for the property's value.
    static const QRegularExpression qmlKey(
        QStringLiteral(R"re(\b(symbol|symbolName|imageName|glyph)\s*:)re"));
    // Matches a function's opening line only if it starts in the first column and ends with the
    // brace, so a signature spread over several lines is not recognised.
    static const QRegularExpression namingFunction(
        QStringLiteral(R"re(^\S.*(symbolName|SymbolName|IconName)\(.*\{\s*$)re"));
    // These are matched anywhere in the path, with slashes on both sides so that a folder whose
    // name merely begins the same way is not taken.
    static const QStringList screenFolders{QStringLiteral("/Vantrel/UI/"), QStringLiteral("/Styleguide/"),
                                           QStringLiteral("/TVKMarkdown/Views/")};
    QStringList names;
    // From the given position on, leaving out literals that are compared with rather than given.
    const auto collect = [&](const QRegularExpression &pattern, const QString &line, qsizetype from = 0) {
        // Goes through every match on the line, since a conditional can give two or more names.
        for (auto match = pattern.globalMatch(line, from); match.hasNext();) {
            const auto found = match.next();
            if (found.captured(1).isEmpty())
                names << found.captured(2);
        }
    };
    // Walks the whole tree below root. Which files count is decided inside the loop, by suffix and
    // folder.
    QDirIterator files(root, {QStringLiteral("*.qml"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const bool qml = path.endsWith(QLatin1String(".qml"));
        const bool screen = std::any_of(screenFolders.begin(), screenFolders.end(),
                                        [&](const QString &folder) { return path.contains(folder); });
        QFile file(path);
        // Left out are the symbol table itself, which would make every one of its names look used,
        // the C++ outside the screen folders, and files that can't be opened. An unreadable file
        // is passed over without a word, so the caller checks that well-known names were found.
        if (path.endsWith(QLatin1String("/Styleguide/Symbols.cpp")) || (!qml && !screen) ||
            !file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // These three are declared inside the file loop so that a state left open at the end of
        // one file can't run on into the next.
        int symbolIconLines = 0;    // lines after a SymbolIcon's opening, where its name is given
        bool inSymbolValue = false; // the line before gave a symbol: a conditional may go on
        bool inNamingFunction = false;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            // Runs on every line of QML and C++ alike, whatever the state below. A name it finds
            // may be collected a second time further down; duplicates go at the end.
            collect(dotted, line);
            if (qml) {
                // The count also drops on the opening line itself, so of the eight, seven lines
                // remain in which `name:` is read as a symbol.
                if (trimmed.endsWith(QLatin1String("SymbolIcon {")))
                    symbolIconLines = 8;
                const auto key = qmlKey.match(line);
                // Many QML types have a name property, so it counts only shortly after a
                // SymbolIcon has been opened.
                const bool iconName = symbolIconLines > 0 && trimmed.startsWith(QLatin1String("name:"));
                // A line that starts with ? or : continues a conditional, but it belongs to a
                // symbol only if the line before it did.
                const bool goesOn = inSymbolValue && (trimmed.startsWith(u'?') || trimmed.startsWith(u':'));
                if (key.hasMatch())
                    collect(literal, line, key.capturedEnd());
                else if (iconName || goesOn)
                    collect(literal, line);
                // A continuation line keeps the state alive, so a chain of conditionals of any
                // length is followed; the first line of another kind ends it.
                inSymbolValue = key.hasMatch() || iconName || goesOn;
                symbolIconLines = std::max(0, symbolIconLines - 1);
            } else if (namingFunction.match(line).hasMatch()) {
                // From here the return lines are read until a closing brace in the first column.
                // Inner braces are indented and so don't end the function early.
                inNamingFunction = true;
            } else if (line.startsWith(u'}')) {
                inNamingFunction = false;
            } else if (inNamingFunction && trimmed.startsWith(QLatin1String("return "))) {
                // Inside a naming function a plain word such as "xmark" is a symbol name too, so
                // the wider pattern is used. Elsewhere in C++ an undotted word could be any
                // string, and only dotted ones are taken.
                collect(literal, line);
            }
        }
    }
    // Keeps the first of each name, so the order is that in which the files were walked.
    names.removeDuplicates();
    return names;
}

} // namespace

// Several of these tests change Typography and Appearance, which are shared by the whole process.
// They put the text scale back to 1.0 and the preferred scheme back to System, because later tests
// count changes from those values.
class StyleguideTest : public QObject {
    Q_OBJECT

private slots:
    void brandListsAndPairings() {
        // The 16 colours split into 9 light and 7 dark ones, so no colour is missing from both
        // lists.
        QCOMPARE(brandColors.size(), 16u);
        const auto light = brandList(BrandTone::light);
        const auto dark = brandList(BrandTone::dark);
        QCOMPARE(light.size(), 9u);
        QCOMPARE(dark.size(), 7u);
        QCOMPARE(light.front(), QColor(255, 241, 214)); // beige first, declaration order
        QCOMPARE(dark.back(), QColor(0, 0, 46));        // deepblue last
        QCOMPARE(brandColor("orange"), QColor(254, 118, 0));
        // Lookup is by exact spelling, and an unknown name gives an invalid QColor instead of a
        // default colour.
        QVERIFY(!brandColor("Orange").isValid());

        QCOMPARE(brandPairings.size(), 9u);
        std::set<QString> used;
        std::map<QString, int> foregroundUses;
        // A pairing holds names, and pairing() looks the colours up. A misspelt name would compile
        // and yield an invalid colour, so each one is resolved here.
        for (const NamedPairing &pairing : brandPairings) {
            used.insert(pairing.background);
            used.insert(pairing.foreground);
            ++foregroundUses[pairing.foreground];
            QVERIFY2(pairing.pairing().background.isValid() && pairing.pairing().foreground.isValid(),
                     pairing.name);
        }
        // Nine pairings have 18 places. Sixteen distinct names leave two places over, and those
        // are the second uses of blue and pink checked below.
        QCOMPARE(used.size(), 16u); // every brand colour in some pairing
        QCOMPARE(foregroundUses["blue"], 2);
        QCOMPARE(foregroundUses["pink"], 2);
        // Picked by position, so putting a new pairing in front of this one means changing the
        // index.
        const ColorPairing orangeBlue = brandPairings[2].pairing();
        QCOMPARE(orangeBlue.background, QColor(254, 118, 0));
        QCOMPARE(orangeBlue.foreground, brandColor("blue"));
    }

    void colorFromHex_data() {
        QTest::addColumn<qint64>("hex");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<KitColor>("expected");
        // The bytes are read from the top: FF is 255/255, 80 is 128/255 and 00 is 0.
        QTest::newRow("orange") << qint64(0xFF8000) << 1.0 << KitColor{1, 128.0 / 255, 0, 1};
        // Only the low 24 bits count. 0x1FFFFFF loses its leading 1 and becomes FFFFFF, and -1,
        // with all its bits set, gives white in the same way.
        QTest::newRow("more than 24 bits") << qint64(0x1FFFFFF) << 0.5 << KitColor{1, 1, 1, 0.5};
        QTest::newRow("minus one") << qint64(-1) << 1.0 << KitColor{1, 1, 1, 1};
        QTest::newRow("opacity above 1 passed through")
            << qint64(0x353740) << 1.7 << KitColor{53.0 / 255, 55.0 / 255, 64.0 / 255, 1.7};
        // Opacity is stored as given, out of range or not.
        QTest::newRow("negative opacity passed through") << qint64(0) << -0.2 << KitColor{0, 0, 0, -0.2};
    }
    void colorFromHex() {
        QFETCH(qint64, hex);
        QFETCH(double, opacity);
        QFETCH(KitColor, expected);
        // The channels are fractions that can't all be held exactly, so they are compared with the
        // tolerance of near.
        const KitColor color = kitColorFromHex(hex, opacity);
        QVERIFY2(near(color, expected), qPrintable(describe(color)));
        // KitColor may carry an opacity of 1.7 or -0.2, while a QColor built from such a value
        // would be invalid. The conversion has to limit it first, and these rows show that it
        // does.
        QVERIFY(color.toColor().isValid()); // a view gets its opacity within 0..1
    }

    void kitPalette() {
        // The checks below go by position, so an entry added in the middle of the table shifts
        // them.
        QCOMPARE(kitColors.size(), 7u);
        // The name is compared letter by letter as the table spells it; code that looks the colour
        // up by name depends on that exact spelling.
        QCOMPARE(QLatin1String(kitColors[5].name), QLatin1String("staticBackgrounColor"));
        QVERIFY(kitColors[3].color == kitColors[4].color);
        QCOMPARE(kitColors[0].color.opacity, 0.9);
    }

    void gradientAsViewsDrawIt_data() {
        QTest::addColumn<QList<GradientStop>>("stops");
        QTest::addColumn<QList<GradientStop>>("expected");
        const KitColor a{0.54, 0.85, 0.92, 1}, b{0.74, 0.53, 0.91, 1}, c{0.93, 0.9, 0.95, 1};
        // At 0 the colour is 0.3/1.3 of the way from the first stop to the second; 1.0 ends it.
        const double t = 0.3 / 1.3;
        // With t about 0.231, red comes to 0.54 + 0.2 × 0.231, about 0.586, and green to 0.85 -
        // 0.32 × 0.231, about 0.776.
        const KitColor atZero{0.54 + 0.2 * t, 0.85 - 0.32 * t, 0.92 - 0.01 * t, 1};
        QTest::newRow("the brand gradient") << tarvikGradient() << QList<GradientStop>{{0, atZero}, {1, b}};
        QTest::newRow("within range unchanged")
            << QList<GradientStop>{{0, a}, {0.5, b}, {1, c}} << QList<GradientStop>{{0, a}, {0.5, b}, {1, c}};
        // The stops run from 0 to 2, so the edge at 1 falls halfway and gets the mean of the two
        // colours: red is (0.54 + 0.93) / 2 = 0.735.
        QTest::newRow("last stop beyond 1")
            << QList<GradientStop>{{0, a}, {2, c}}
            << QList<GradientStop>{
                   {0, a}, {1, {(a.red + c.red) / 2, (a.green + c.green) / 2, (a.blue + c.blue) / 2, 1}}};
        // The whole visible range lies past the last stop, so what remains is that stop's colour,
        // given once at 0.
        QTest::newRow("all stops below 0: one colour")
            << QList<GradientStop>{{-2, a}, {-1, b}} << QList<GradientStop>{{0, b}};
    }
    void gradientAsViewsDrawIt() {
        QFETCH(QList<GradientStop>, stops);
        QFETCH(QList<GradientStop>, expected);
        const QList<GradientStop> drawn = drawableStops(stops);
        // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps
        // expected[i] within range in the loop.
        QCOMPARE(drawn.size(), expected.size());
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            QVERIFY2(near(drawn[i].location, expected[i].location), qPrintable(QString::number(i)));
            QVERIFY2(near(drawn[i].color, expected[i].color), qPrintable(describe(drawn[i].color)));
        }
    }

    void namedColorsOfEveryScheme() {
        const QStringList names{"AppBackground",
                                "AppForeground",
                                "AccentColor",
                                "LaunchImageBackground",
                                "RoundedRectangleButtonDestructiveBackground",
                                "SegmentedControlSelectedBackground",
                                "BrandBackground",
                                "BrandForeground",
                                "BackgroundCode",
                                "TextMessageBot",
                                "BackgroundInputDeselected",
                                "InputMessageBorder",
                                "AccentQRM35",
                                "AccentQRM4",
                                "BackgroundMessageBot",
                                "TextMessageUser"};
        // Each scheme has its own map for QML, and the loop checks that it agrees with the
        // function C++ code calls.
        const NamedColors light(false), dark(true);
        for (const QString &name : names) {
            QVERIFY2(namedColor(name, false).isValid() && namedColor(name, true).isValid(), qPrintable(name));
            // The maps use a different spelling as key, such as appBackground for AppBackground.
            // The temporary Latin-1 bytes live until the end of this statement, long enough for
            // the call.
            const QString key = namedColorKey(name.toLatin1().constData());
            QCOMPARE(light.value(key).value<QColor>(), namedColor(name, false));
            QCOMPARE(dark.value(key).value<QColor>(), namedColor(name, true));
        }
        // Text stays readable on the background of its own scheme.
        QVERIFY(namedColor(u"AppForeground", false).lightness() < 60);
        // Lightness runs from 0 to 255, so the text must be close to black in the light scheme and
        // close to white in the dark one.
        QVERIFY(namedColor(u"AppForeground", true).lightness() > 200);
        QVERIFY(!namedColor(u"NoSuchColour", false).isValid());
    }

    void typeScaleTimesTextScale_data() {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<int>("weight");
        // Pixels are the size before rounding. The weight is the style's own, which is not the
        // weight the font is asked for in the test.
        QTest::newRow("body") << TextStyle::Body << 1.0 << 17.0 << int(QFont::Normal);
        QTest::newRow("callout") << TextStyle::Callout << 1.0 << 16.0 << int(QFont::Normal);
        QTest::newRow("subheadline") << TextStyle::Subheadline << 1.0 << 15.0 << int(QFont::Normal);
        QTest::newRow("footnote") << TextStyle::Footnote << 1.0 << 13.0 << int(QFont::Normal);
        QTest::newRow("caption1") << TextStyle::Caption1 << 1.0 << 12.0 << int(QFont::Normal);
        QTest::newRow("caption2") << TextStyle::Caption2 << 1.0 << 11.0 << int(QFont::Normal);
        QTest::newRow("headline semibold") << TextStyle::Headline << 1.0 << 17.0 << int(QFont::DemiBold);
        QTest::newRow("title1") << TextStyle::Title1 << 1.0 << 28.0 << int(QFont::Normal);
        QTest::newRow("title2") << TextStyle::Title2 << 1.0 << 22.0 << int(QFont::Normal);
        QTest::newRow("title3") << TextStyle::Title3 << 1.0 << 20.0 << int(QFont::Normal);
        // 17 × 1.5 = 25.5 and 13 × 0.8 = 10.4: the scaled size keeps its fraction.
        QTest::newRow("body larger") << TextStyle::Body << 1.5 << 25.5 << int(QFont::Normal);
        QTest::newRow("footnote smaller") << TextStyle::Footnote << 0.8 << 10.4 << int(QFont::Normal);
    }
    void typeScaleTimesTextScale() {
        QFETCH(TextStyle, style);
        QFETCH(double, scale);
        QFETCH(double, pixels);
        QFETCH(int, weight);
        // QCOMPARE on doubles allows a small relative difference, so a product such as 13 × 0.8
        // need not equal 10.4 to the last bit.
        QCOMPARE(scaledPixelSize(style, scale), pixels);
        QCOMPARE(TVKMarkdown::FontSpec::preferred(style).weight, weight);
        // Bold is asked for outright, and it must win over the weight of the style, even for the
        // semibold headline.
        const QFont font = scaledSystemFont(style, QFont::Bold, scale);
        // A QFont takes whole pixels: 25.5 becomes 26 and 10.4 becomes 10.
        QCOMPARE(font.pixelSize(), qRound(pixels));
        QCOMPARE(font.weight(), QFont::Bold);

        Typography &typography = *Typography::shared();
        typography.setTextScale(scale);
        // Filled after the scale is set, because each getter returns the size at the scale of that
        // moment. All ten styles are read on every row, and the row's own is then picked out.
        const std::map<TextStyle, double> fromQml{{TextStyle::Body, typography.body()},
                                                  {TextStyle::Callout, typography.callout()},
                                                  {TextStyle::Subheadline, typography.subheadline()},
                                                  {TextStyle::Footnote, typography.footnote()},
                                                  {TextStyle::Caption1, typography.caption1()},
                                                  {TextStyle::Caption2, typography.caption2()},
                                                  {TextStyle::Headline, typography.headline()},
                                                  {TextStyle::Title1, typography.title1()},
                                                  {TextStyle::Title2, typography.title2()},
                                                  {TextStyle::Title3, typography.title3()}};
        QCOMPARE(fromQml.at(style), pixels);
        typography.setTextScale(1.0);
    }

    // A label in QML and reply text of the same style come out the same size at any text scale:
    // both read the one type scale at Typography's text scale, and both round fractional pixels alike.
    void qmlLabelAndReplyTextMatch_data() {
        QTest::addColumn<QString>("property"); // Typography's, as QML labels bind it
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("table"); // the reply's table font, which no run carries
        // The heading's level chooses the style, so each row pairs a Markdown prefix with the
        // Typography property that a label of that size binds to.
        QTest::newRow("body") << "body"
                              << "Body text" << false;
        QTest::newRow("title1 heading") << "title1"
                                        << "# Title" << false;
        QTest::newRow("title2 heading") << "title2"
                                        << "## Title" << false;
        QTest::newRow("headline heading") << "headline"
                                          << "#### Title" << false;
        QTest::newRow("subheadline heading") << "subheadline"
                                             << "##### Title" << false;
        QTest::newRow("footnote heading") << "footnote"
                                          << "###### Title" << false;
        // The Markdown is empty because this row takes the font straight from the options and
        // compiles nothing.
        QTest::newRow("caption1 table") << "caption1"
                                        << "" << true;
    }
    void qmlLabelAndReplyTextMatch() {
        QFETCH(QString, property);
        QFETCH(QString, markdown);
        QFETCH(bool, table);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The property's name is put into the QML text, so the label binds to it just as one in
        // the app does.
        component.setData(
            QStringLiteral("import QtQuick\nimport Styleguide\nText { font.pixelSize: Typography.%1 }")
                .arg(property)
                .toUtf8(),
            QUrl());
        // The label is made once, outside the loop. When the scale changes, its size follows
        // through the binding, so the change notification is tested along with the value.
        const std::unique_ptr<QObject> label(component.create());
        QVERIFY2(label, qPrintable(component.errorString()));
        Typography &typography = *Typography::shared();
        // These scales give fractional sizes, where two ways of rounding would part: body text at
        // 1.5 is 25.5 pixels and at 2.3 it is 39.1.
        for (const double scale : {1.0, 1.5, 0.8, 2.3}) {
            typography.setTextScale(scale);
            // The options are fetched again for each scale, after it has been set, so that the
            // compiler works with the sizes of this round.
            const TVKMarkdown::MarkdownOptions options = typography.markdownOptions();
            TVKMarkdown::FontSpec reply = options.tableFont;
            if (!table) {
                const auto items = TVKMarkdown::MarkdownCompiler({}).result(markdown, options).items();
                // The item and its kind are checked first, as first() on an empty list and text()
                // on another kind of item would give nothing to read a font from.
                QVERIFY(!items.isEmpty() && items.first().isText());
                reply = *items.first().text()->runs().first().attributes->font;
            }
            // Both sides are compared as whole pixels after rounding, which is the size actually
            // drawn.
            const int labelPixels = label->property("font").value<QFont>().pixelSize();
            QVERIFY2(reply.toFont().pixelSize() == labelPixels,
                     qPrintable(QStringLiteral("reply %1, label %2 at %3")
                                    .arg(reply.toFont().pixelSize())
                                    .arg(labelPixels)
                                    .arg(scale)));
        }
        typography.setTextScale(1.0);
    }

    void textScaleStaysInRange() {
        Typography &typography = *Typography::shared();
        QSignalSpy changes(&typography, &Typography::textScaleChanged);
        // One value above the range, one below it and one that is no number. They end at 3, 0.5
        // and 1 in turn.
        for (const double scale : {10.0, -1.0, std::nan("")}) {
            typography.setTextScale(scale);
            // Every comparison with NaN is false, so this would fail if a NaN were ever kept as
            // the scale.
            QVERIFY(typography.textScale() >= 0.5 && typography.textScale() <= 3.0);
        }
        QCOMPARE(typography.textScale(), 1.0); // a scale that is no number is the default
        typography.setTextScale(1.0);
        // The count relies on a start at some value other than 3, since otherwise the first step
        // would be no change. The earlier tests leave the scale at 1.
        QCOMPARE(changes.count(), 3); // to 3, to 0.5, back to 1; the same scale again is no change
    }

    void kitFontsInMappedFamilies() {
        // Has to come before the family checks below, which can only find the mapped families once
        // their files are loaded.
        QVERIFY(registerFonts());
        QVERIFY(registerFonts()); // again, with the files already loaded
        QCOMPARE(kitFonts.size(), 19u);
        const auto button = kitFont("recordButton", 1.0);
        // The result is empty for an unknown name, so it is checked before it is dereferenced.
        QVERIFY(button);
        QCOMPARE(button->pixelSize(), 15);
        QCOMPARE(button->weight(), QFont::Medium);
        QCOMPARE(kitFont("recordButton", 2.0)->pixelSize(), 30);
        // QFontInfo tells which font was really matched, while the QFont itself would just repeat
        // the family asked for. This catches a font that was quietly replaced by another.
        QCOMPARE(QFontInfo(*button).family(), mappedFamily(sansCustomFamily));
        QCOMPARE(QFontInfo(*kitFont("title", 1.0)).family(), mappedFamily(serifCustomFamily));
        QCOMPARE(kitFont("title", 1.0)->weight(), QFont::Normal);
        QVERIFY(!kitFont("noSuchFont", 1.0));

        // QML's fonts follow the user's text scale.
        Typography &typography = *Typography::shared();
        // QML sees the same 19 fonts as a map by name. The map is fetched again after each change
        // of scale, because it holds finished fonts: recordButton goes from 15 to 30 pixels and
        // back.
        QCOMPARE(typography.kitFonts().size(), 19);
        typography.setTextScale(2.0);
        QCOMPARE(typography.kitFonts().value("recordButton").value<QFont>().pixelSize(), 30);
        typography.setTextScale(1.0);
        QCOMPARE(typography.kitFonts().value("recordButton").value<QFont>().pixelSize(), 15);
        // A family without a mapping comes back as it was given.
        QCOMPARE(mappedFamily("Helvetica"), QStringLiteral("Helvetica"));
    }

    void appearanceResolution_data() {
        QTest::addColumn<Appearance::ColorScheme>("preferred");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("dark");
        // The order of precedence is forced dark first, then the user's choice, and the system's
        // scheme only when the choice is System.
        QTest::newRow("system light") << Appearance::System << false << false << false;
        QTest::newRow("system dark") << Appearance::System << true << false << true;
        QTest::newRow("chose light on a dark system") << Appearance::Light << true << false << false;
        QTest::newRow("chose dark on a light system") << Appearance::Dark << false << false << true;
        QTest::newRow("forced over a light choice") << Appearance::Light << false << true << true;
        QTest::newRow("forced over a light system") << Appearance::System << false << true << true;
    }
    void appearanceResolution() {
        QFETCH(Appearance::ColorScheme, preferred);
        QFETCH(bool, systemDark);
        QFETCH(bool, forced);
        QFETCH(bool, dark);
        // The rule is tested on its own first, as a function of three values, so a failure further
        // down points to the wiring and not to the rule.
        QCOMPARE(resolvesDark(preferred, systemDark, forced), dark);

        // The same through the process's appearance: the system's scheme from the palette.
        Appearance &appearance = *Appearance::shared();
        // Kept so that it can be put back at the end, since the palette belongs to the whole
        // application.
        const QPalette original = QGuiApplication::palette();
        QGuiApplication::setPalette(
            paletteWithWindow(systemDark ? QColor(30, 30, 30) : QColor(240, 240, 240)));
        // Grey 30 has to read as dark and grey 240 as light, which shows that the window colour of
        // the palette decides it.
        QCOMPARE(appearance.systemDark(), systemDark);
        appearance.setPreferredScheme(preferred);
        // Rows without forcing hold 0 as their token, and the release below is called with it all
        // the same.
        const int token = forced ? appearance.requestForcedDark() : 0;
        QCOMPARE(appearance.dark(), dark);
        // The colours handed to QML have to switch together with the dark flag, or views would mix
        // two schemes.
        QCOMPARE(appearance.colors()->value("appBackground").value<QColor>(),
                 namedColor(u"AppBackground", dark));
        appearance.releaseForcedDark(token);
        appearance.setPreferredScheme(Appearance::System);
        QGuiApplication::setPalette(original);
    }

    void forcedDarkLastsUntilEveryRequestEnds() {
        Appearance &appearance = *Appearance::shared();
        // With Light chosen, only a forced request can make the appearance dark, so the checks
        // below see the requests alone.
        appearance.setPreferredScheme(Appearance::Light);
        QSignalSpy darkChanges(&appearance, &Appearance::darkChanged);
        const int launch = appearance.requestForcedDark();
        // Two requests overlap here. Each has its own token, and the scheme stays dark until both
        // have been released.
        const int progress = appearance.requestForcedDark();
        appearance.releaseForcedDark(launch);
        QVERIFY(appearance.dark());
        appearance.releaseForcedDark(launch); // a second release of one token does nothing
        // With a bare counter the repeated release would bring it to zero and end the dark scheme
        // while the second request is still open.
        QVERIFY(appearance.dark());
        appearance.releaseForcedDark(progress);
        QVERIFY(!appearance.dark());
        // The first request turns it dark and the last release turns it light again. The second
        // request and the early releases change nothing and so signal nothing.
        QCOMPARE(darkChanges.count(), 2);
        appearance.setPreferredScheme(Appearance::System);
    }

    void schemeSettingIcon_data() {
        QTest::addColumn<ColorSchemeSetting>("setting");
        QTest::addColumn<QString>("iconOnLight");
        QTest::addColumn<QString>("iconOnDark");
        // The two icon columns are for the scheme in force at the moment, light and then dark.
        // Only the system setting differs between them; an explicit choice shows its own icon on
        // both.
        QTest::newRow("system follows the scheme") << ColorSchemeSetting::system << "sun.min.fill"
                                                   << "moon.fill";
        QTest::newRow("dark") << ColorSchemeSetting::dark << "moon.fill"
                              << "moon.fill";
        QTest::newRow("light") << ColorSchemeSetting::light << "sun.min.fill"
                               << "sun.min.fill";
    }
    void schemeSettingIcon() {
        QFETCH(ColorSchemeSetting, setting);
        QFETCH(QString, iconOnLight);
        QFETCH(QString, iconOnDark);
        QCOMPARE(colorSchemeIconName(setting, false), iconOnLight);
        QCOMPARE(colorSchemeIconName(setting, true), iconOnDark);
    }

    void everySymbolNameDraws() {
        // The factory that the QML engine would normally call is used here directly, without an
        // engine. The object is then ours, hence the delete at the end.
        Symbols *symbols = Symbols::create(nullptr, nullptr);
        const QStringList names = knownSymbolNames();
        QVERIFY(names.contains("xmark.circle.fill") && names.contains("moon.fill") &&
                names.contains("sun.min.fill"));
        for (const QString &name : names) {
            const QVariantMap symbol = symbols->symbol(name);
            // An entry with no paths would take up its place in a view and draw nothing there.
            QVERIFY2(!symbol.value("paths").toList().isEmpty(), qPrintable(name));
            QVERIFY2(symbol.value("paths").toList().size() <= 3, qPrintable(name)); // what the view draws
            // All symbols share one width, so views can scale them without asking which one they
            // hold.
            QCOMPARE(symbol.value("width").toDouble(), 16.0);
        }
        // A numbered circle comes with its number as a separate value, taken from the name: 12
        // from 12.circle.fill.
        QCOMPARE(symbols->symbol("12.circle.fill").value("number").toInt(), 12);
        QVERIFY(symbols->symbol("no.such.symbol").isEmpty());
        QVERIFY(!symbols->logo().value("paths").toList().isEmpty());
        for (const QString &image : {QStringLiteral("QRM35Icon"), QStringLiteral("QRM4Icon")})
            QVERIFY2(!symbols->image(image).value("paths").toList().isEmpty(), qPrintable(image));
        // Unknown symbols and images give an empty map, which is how a view can tell that there is
        // nothing of that name.
        QVERIFY(symbols->image("NoSuchImage").isEmpty());
        delete symbols;
    }

    // A name missing from the table draws a red question mark where the symbol belongs, and only
    // a look at that very screen would show it.
    void everySymbolTheAppAsksForIsKnown() {
        // The names come from the text of the sources, so a screen that no test ever opens is
        // covered too.
        const QStringList names = symbolNamesInSources(QStringLiteral(VANTREL_SOURCE_DIR));
        // If the folder were wrong or a pattern stopped matching, the list of names would be empty
        // and the check below would pass. These samples make sure that the scan really found
        // something.
        for (const char *sample : {"doc.on.doc", "xmark", "mic", "waveform", "stop", "forward", "bookmark"})
            QVERIFY2(names.contains(QLatin1String(sample)), sample); // the scan reaches every kind of source
        QStringList unknown;
        // Numbered circles are made from their name and may be absent from the table, so they are
        // asked for separately. All unknown names are gathered, so that one run reports the lot.
        for (const QString &name : names)
            if (!knownSymbolNames().contains(name) && !circledNumber(name))
                unknown << name;
        QVERIFY2(unknown.isEmpty(), qPrintable(unknown.join(QStringLiteral(", "))));
    }

    void circledNumbers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number"); // -1: none
        // Names count from 0 to 50 inclusive, with at most two digits, no sign and the exact
        // ending .circle.fill.
        QTest::newRow("3") << "3.circle.fill" << 3;
        QTest::newRow("0") << "0.circle.fill" << 0;
        QTest::newRow("50") << "50.circle.fill" << 50;
        QTest::newRow("51") << "51.circle.fill" << -1;
        QTest::newRow("not filled") << "3.circle" << -1;
        QTest::newRow("three digits") << "100.circle.fill" << -1;
        QTest::newRow("sign") << "-1.circle.fill" << -1;
    }
    void circledNumbers() {
        QFETCH(QString, name);
        QFETCH(int, number);
        // The result is an optional in which 0 is a proper value, so absence is turned into -1 for
        // the comparison.
        QCOMPARE(circledNumber(name).value_or(-1), number);
    }

    void vectorFiles_data() {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<int>("paths"); // -1: does not parse
        QTest::addColumn<bool>("firstEvenOdd");
        // The shared opening tag carries the view box. The row without one writes its own tag,
        // since a drawing whose extent is unknown can't be scaled and must be refused.
        const QByteArray open = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)";
        QTest::newRow("two paths") << open + R"(<path d="M0 0h1v1z"/><path d="M2 2h1v1z"/></svg>)" << 2
                                   << false;
        QTest::newRow("even-odd") << open + R"(<path fill-rule="evenodd" d="M0 0h1v1z"/></svg>)" << 1 << true;
        // A circle has to arrive as a path like any other, because paths are all that the shape
        // holds.
        QTest::newRow("circle") << open + R"(<circle cx="8" cy="8" r="8"/></svg>)" << 1 << false;
        QTest::newRow("no view box") << QByteArray(R"(<svg><path d="M0 0h1v1z"/></svg>)") << -1 << false;
        // A well-formed file that draws nothing is refused as well, so a parsed shape always has a
        // first path.
        QTest::newRow("nothing drawn") << open + "</svg>" << -1 << false;
        QTest::newRow("broken") << open + R"(<path d="M0 0")" << -1 << false;
    }
    void vectorFiles() {
        QFETCH(QByteArray, svg);
        QFETCH(int, paths);
        QFETCH(bool, firstEvenOdd);
        const auto shape = parseVectorShape(svg);
        // Rows that must not parse expect -1. Their even-odd column is only a filler, as it is
        // compared just when there is a shape.
        QCOMPARE(shape ? int(shape->paths.size()) : -1, paths);
        if (shape)
            QCOMPARE(shape->paths.first().evenOdd, firstEvenOdd);
    }

    void keyboardReaders_data() {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QVariant>("isLocal");
        QTest::addColumn<QVariant>("frame");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QVariant>("curve");
        const QRectF frame(0, 500, 390, 344);
        // A number serves as the boolean, with 1 read as true, and the curve is read as an
        // unsigned number, hence 7ull in the expected column.
        QTest::newRow("all present") << QVariantMap{{"isLocal", 1},
                                                    {"frameEnd", frame},
                                                    {"animationDuration", 0.25},
                                                    {"animationCurve", 7}}
                                     << QVariant(true) << QVariant(frame) << QVariant(0.25) << QVariant(7ull);
        QTest::newRow("none present")
            << QVariantMap{} << QVariant() << QVariant() << QVariant() << QVariant();
        // Text is not converted, not even "0.25", which would parse as a number. A negative curve
        // is refused because the result is unsigned.
        QTest::newRow("wrong kinds") << QVariantMap{{"isLocal", "yes"},
                                                    {"frameEnd", "0 0 1 1"},
                                                    {"animationDuration", "0.25"},
                                                    {"animationCurve", -1}}
                                     << QVariant() << QVariant() << QVariant() << QVariant();
        // A stored 0 gives false, which is not the same as a missing entry, and a curve of 2.5 is
        // refused and not cut down to 2.
        QTest::newRow("zero is not local") << QVariantMap{{"isLocal", 0}, {"animationCurve", 2.5}}
                                           << QVariant(false) << QVariant() << QVariant() << QVariant();
    }
    void keyboardReaders() {
        QFETCH(QVariantMap, info);
        QFETCH(QVariant, isLocal);
        QFETCH(QVariant, frame);
        QFETCH(QVariant, duration);
        QFETCH(QVariant, curve);
        // Turns each kind of optional into a QVariant, with an invalid one for absence, so that a
        // single column type can hold both the values and the gaps.
        const auto toVariant = [](const auto &optional) {
            return optional ? QVariant::fromValue(*optional) : QVariant();
        };
        QCOMPARE(toVariant(keyboardIsLocal(info)), isLocal);
        QCOMPARE(toVariant(keyboardFrameEnd(info)), frame);
        QCOMPARE(toVariant(keyboardAnimationDuration(info)), duration);
        QCOMPARE(toVariant(keyboardAnimationCurve(info)), curve);
    }

    void keyboardSourceSendsWhatItIsFed() {
        KeyboardSource source;
        std::vector<KeyboardEvent> events;
        const auto subscription = source.events().subscribe(
            &source, [&events](const KeyboardEvent &event) { events.push_back(event); });
        // The first event carries a frame and the second an empty map, so the two can be told
        // apart by more than the showing flag.
        source.send({true, {{"frameEnd", QRectF(0, 500, 390, 344)}}});
        source.send({false, {}});
        // Events may be delivered on a later turn of the event loop, so this keeps the loop
        // running until both are in. The indexes below then check that they came in the order
        // sent.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2u, TestSupport::eventWaitMs);
        QVERIFY(events[0].showing);
        QCOMPARE(keyboardFrameEnd(events[0].userInfo), QRectF(0, 500, 390, 344));
        QVERIFY(!events[1].showing);
    }

    void samplesOfOneLevelAreTwoBars() {
        const Sample a = Sample::make(0.5f), b = Sample::make(0.5f);
        // Two samples of equal level still need different ids, or a list that tells its bars apart
        // by id would take them for one.
        QVERIFY(a.id != b.id);
        QCOMPARE(a.toVariant().value("value").toFloat(), 0.5f);
    }

    void segmentedControlFollowsThePreference() {
        // A folder of its own leaves the experimental preference unset, so the control starts at
        // its regular size.
        QTemporaryDir folder;
        Platform::SystemClock clock;
        const auto settings = std::make_shared<Settings::UserDefaultsSettings>(
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path()), clock);
        const auto haptics = std::make_shared<TestSupport::RecordingHapticEngine>();
        SegmentedControlSupport support(haptics, settings);
        QSignalSpy compactChanges(&support, &SegmentedControlSupport::compactChanged);
        QVERIFY(!support.compact());
        settings->setExperimentalInterfaceEnabled(true);
        // The preference reaches the control through a change signal, so the new size is waited
        // for and not read at once.
        QTRY_VERIFY_WITH_TIMEOUT(support.compact(), TestSupport::eventWaitMs);
        // Each write of a setting signals a change without saying which one it was, so the control
        // has to compare its own value before it reports anything.
        settings->setHistoryEnabled(false); // another preference: no change
        settings->setExperimentalInterfaceEnabled(false);
        QTRY_VERIFY_WITH_TIMEOUT(!support.compact(), TestSupport::eventWaitMs);
        // One change to compact and one back. A third would mean that the write of the unrelated
        // preference had been reported as a change of size.
        QCOMPARE(compactChanges.count(), 2);

        support.playSelection();
        // The tap is played first, and the engine is then prepared for the next one, so the order
        // of the two calls matters.
        QCOMPARE(haptics->calls, (QStringList{"medium", "prepare medium"}));
    }
};

// The tests above set the application's palette and build fonts and QML items, which Qt supports
// only while a QGuiApplication exists.
VANTREL_GUI_TEST_CLASS(StyleguideTest)
#include "StyleguideTest.moc"
