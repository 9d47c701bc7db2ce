// Every menu, alert, sheet and dialog of the app, rendered in both schemes: its panel and its labels
// take the scheme's colours, each label reads against what is drawn behind it (a contrast of at least
// 3 to 1, measured on a grab of the window; disabled entries aside), and no label is cut short.
#include "Platform/Async/Spawn.h"
#include "RenderedMainScreen.h"
#include "Styleguide/Appearance.h"
#include "Styleguide/NamedColors.h"
#include "Support/Await.h"
#include "Vantrel/UI/Share/SharedPicture.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>

using namespace MainTest;

namespace {

using Styleguide::Appearance;

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double relativeLuminance(QColor color) {
    // Undoes the gamma of a stored channel in 0 to 1, with a straight line near black and a power
    // curve above it.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white comes to 1, black to 0 and every opaque colour to
    // something between.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}
double contrastRatio(QColor a, QColor b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21, and a colour on
    // itself is 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The floor of a label's contrast: the design's own secondary label and red come to about 3.4 and
// 4.3 on the light scheme's white, a label drawn in its panel's own colour near 1.
constexpr double minimumContrast = 3;

// Reads the palette at the moment of the call, so the test sets the preferred scheme first. The
// values carry their alpha, so a translucent colour matches only an entry of the same
// translucency.
QList<QRgb> schemeColors() {
    QList<QRgb> colors;
    const auto *named = Appearance::shared()->colors();
    for (const QString &name : named->keys())
        colors << named->value(name).value<QColor>().rgba();
    return colors;
}

// The labels a user reads: shown, with text, not part of a disabled entry.
void collectLabels(QQuickItem *item, QList<QQuickItem *> &labels) {
    // Visibility and enabledness take in the item's ancestors, but opacity() is the item's own
    // value, so the walk checks it at each level and leaves a faded item's whole subtree out.
    if (!item->isVisible() || item->opacity() < 0.99 || !item->isEnabled())
        return;
    // The check goes by class name because QQuickText is private to Qt Quick; types derived from
    // it match too.
    if (item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty())
        labels << item;
    for (QQuickItem *child : item->childItems())
        collectLabels(child, labels);
}

// The most common colour of the pixels of area, which behind a line of text is its background, and
// the contrast of the pixel that differs most from it.
struct DrawnLabel {
    QColor background;
    double contrast = 0;
};
// The area must lie within the image, which the caller ensures by intersecting it with the grab.
// An empty area counts no pixels and yields a contrast of 1, which fails the floor.
DrawnLabel drawn(const QImage &image, const QRect &area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    // A colour not in the table counts 0, so the first entry visited replaces this start value.
    // Between equally common colours the hash's order decides.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // The search starts from 1, the lowest ratio there is. Antialiased edges are blends of text
    // and background, so the largest ratio comes from the core of the strokes.
    DrawnLabel label{QColor::fromRgb(background), 1};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        label.contrast = std::max(label.contrast, contrastRatio(label.background, QColor::fromRgb(it.key())));
    return label;
}

// Passes null through, so lookups can be nested and a missing step shows up as a null at the end.
QQuickItem *itemProperty(QObject *object, const char *name) {
    return object ? object->property(name).value<QQuickItem *>() : nullptr;
}

} // namespace

class PopupLookTest : public QObject {
    Q_OBJECT

private slots:
    // Qt wants the graphics API chosen before the first window is made. The software renderer lets
    // the grab work without a GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    // Ten popups in two schemes give twenty rows. A name must match one of the branches of the
    // test below; one that matches none leaves the panel null and fails there.
    void everyPopupReadsInBothSchemes_data() {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<bool>("dark");
        for (const char *popup :
             {"main menu", "rename alert", "delete confirmation", "history-off alert", "history", "settings",
              "message menu", "item menu", "share dialog", "confirmation"}) {
            QTest::addRow("%s, light", popup) << QString::fromLatin1(popup) << false;
            QTest::addRow("%s, dark", popup) << QString::fromLatin1(popup) << true;
        }
    }
    void everyPopupReadsInBothSchemes() {
        QFETCH(QString, popup);
        QFETCH(bool, dark);
        Appearance::shared()->setPreferredScheme(dark ? Appearance::Dark : Appearance::Light);
        // A failed check returns from the test early, and the guard still puts the scheme back. It
        // is declared before the screen, so it runs after the screen is gone.
        const auto restoreScheme =
            qScopeGuard([] { Appearance::shared()->setPreferredScheme(Appearance::System); });

        RenderedMainScreen s;
        // Set before open(), which builds the view models; the row of the history-off alert needs
        // the history off for its button.
        s.f.settings->setHistoryEnabled(popup != QLatin1String("history-off alert"));
        s.storeTrip();
        QVERIFY(s.open());
        // The popup of that name, opened from the menu's item (it waits until open, below).
        const auto openedFromMenu = [&s](const QString &item, const QString &name) {
            s.openMenu();
            s.click(item);
            return s.object(name);
        };

        // The popup, the item drawn as its panel and the item holding its labels.
        QObject *shown = nullptr;
        // Stays null for the popups whose panel is their background, which is looked up once they
        // are open.
        QQuickItem *panel = nullptr;
        QQuickItem *content = nullptr;
        // The guarded pointer turns null if the popup is deleted on closing, which the end of the
        // test allows for.
        QPointer<QObject> made; // a popup the test makes, closed at the end
        // Destruction runs in reverse: first the host that shows the picture, then the picture,
        // then the folder its files go to.
        QTemporaryDir folder;
        std::unique_ptr<Vantrel::SharedPicture> picture;
        std::unique_ptr<QQuickItem> host;
        // Creates an object from inline QML if data is given, else from the url. The caller owns
        // the result; on an error it is null and the reason is printed.
        const auto make = [&s](const QUrl &url, const QByteArray &data, const QVariantMap &properties) {
            QQmlComponent component(&s.engine);
            if (data.isEmpty())
                component.loadUrl(url);
            else
                component.setData(data, url);
            QObject *object = component.createWithInitialProperties(properties);
            if (!object)
                qWarning().noquote() << component.errorString();
            return object;
        };
        // A popup made by the test sits in no item of the screen, so it needs a parent in the
        // window to open in.
        const QVariant windowContent = QVariant::fromValue(s.window.contentItem());

        if (popup == QLatin1String("main menu")) {
            s.openMenu();
            QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("menu")), TestSupport::eventWaitMs);
            shown = s.object(QStringLiteral("menu"));
        } else if (popup == QLatin1String("rename alert")) {
            shown = openedFromMenu(QStringLiteral("renameItem"), QStringLiteral("renameAlert"));
        } else if (popup == QLatin1String("delete confirmation")) {
            shown = openedFromMenu(QStringLiteral("deleteItem"), QStringLiteral("deleteConfirmation"));
        } else if (popup == QLatin1String("settings")) {
            shown = openedFromMenu(QStringLiteral("settingsItem"), QStringLiteral("settings"));
            panel = itemProperty(shown, "contentItem");
        } else if (popup == QLatin1String("history")) {
            s.openHistory();
            shown = s.object(QStringLiteral("history"));
        } else if (popup == QLatin1String("history-off alert")) {
            s.click(QStringLiteral("historyOffButton"));
            QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("historyOffAlert")), TestSupport::eventWaitMs);
            shown = s.object(QStringLiteral("historyOffAlert"));
        } else if (popup == QLatin1String("message menu")) {
            const QVariantList entries{
                QVariantMap{{"action", 0}, {"title", "Regenerate Response"}, {"symbol", "arrow.clockwise"}},
                QVariantMap{{"action", 1}, {"title", "Copy"}, {"symbol", "doc.on.doc"}},
                QVariantMap{{"action", 2}, {"title", "Select Text"}, {"symbol", "selection.pin.in.out"}},
            };
            made = make(QUrl(QStringLiteral("qrc:/Vantrel/MessageMenu.qml")), {},
                        {{"parent", windowContent}, {"entries", entries}, {"x", 20}, {"y", 300}});
            shown = made;
        } else if (popup == QLatin1String("item menu")) {
            host.reset(qobject_cast<QQuickItem *>(
                make(QUrl(), "import QtQuick\nimport TVKMarkdown\nMarkdownView {}", {{"width", 390}})));
            QVERIFY(host);
            host->setParentItem(s.window.contentItem());
            // The host is a sibling of the screen, so the high z keeps it and its menu's
            // surroundings in front.
            host->setZ(100);
            // The text is nothing but a table, so the view at index 0 is the table's.
            host->setProperty("text", QStringLiteral("| Day | Plan |\n|---|---|\n| Monday | Rest |\n"));
            QQuickItem *table = nullptr;
            QQuickItem *itemViews = itemProperty(host.get(), "itemViews");
            QTRY_VERIFY_WITH_TIMEOUT(itemViews && itemViews->property("count").toInt() > 0,
                                     TestSupport::eventWaitMs);
            QMetaObject::invokeMethod(itemViews, "itemAt", Q_RETURN_ARG(QQuickItem *, table), Q_ARG(int, 0));
            QObject *itemMenu = itemProperty(table, "itemMenu");
            QVERIFY(itemMenu);
            QVariant opened;
            // A function written in QML takes and returns QVariant, and the call must name these
            // types to find it.
            QMetaObject::invokeMethod(itemMenu, "open", Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, 10),
                                      Q_ARG(QVariant, 10));
            QVERIFY(opened.toBool());
            shown = itemMenu->property("menu").value<QObject *>();
        } else if (popup == QLatin1String("share dialog")) {
            // The target handler reports success without opening the link, so nothing leaves the
            // test.
            picture = std::make_unique<Vantrel::SharedPicture>(
                Vantrel::ShareImageFiles::Options{folder.filePath(QStringLiteral("share")), {}},
                Vantrel::ShareTargets([](const QUrl &) { return true; }));
            host.reset(qobject_cast<QQuickItem *>(make(QUrl(QStringLiteral("qrc:/Vantrel/ShareDialog.qml")),
                                                       {}, {{"model", QVariant::fromValue(picture.get())}})));
            QVERIFY(host);
            host->setParentItem(s.window.contentItem());
            host->setSize(s.window.size());
            host->setZ(100);
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            // The presentation runs on its own, so the wait covers both of its results, the sheet
            // and the file.
            Platform::spawn(picture->present(image));
            QTRY_VERIFY_WITH_TIMEOUT(picture->sheet()->isShowing() && picture->hasFile(),
                                     TestSupport::eventWaitMs);
            // The share dialog is an item of the scene, so shown stays null and panel and content
            // are set here.
            panel = host->findChild<QQuickItem *>(QStringLiteral("sharePanel"));
            content = panel;
        } else if (popup == QLatin1String("confirmation")) {
            made = make(QUrl(), "import Styleguide\nButReallyDialog { title: \"Clear the message?\" }",
                        {{"parent", windowContent}});
            shown = made;
        }
        if (made) {
            QMetaObject::invokeMethod(made, "open");
            QTRY_VERIFY_WITH_TIMEOUT(made->property("opened").toBool(), TestSupport::eventWaitMs);
        }
        if (shown) {
            // A popup is opened only after its enter transition; colours grabbed earlier could be
            // blends.
            QTRY_VERIFY_WITH_TIMEOUT(shown->property("opened").toBool(), TestSupport::eventWaitMs);
            if (!panel)
                panel = itemProperty(shown, "background");
            // The parent of the content item spans the whole popup, so labels beside the content
            // are collected too.
            content = itemProperty(itemProperty(shown, "contentItem"), "parent");
        }
        QVERIFY(panel && content);

        const QList<QRgb> scheme = schemeColors();
        const QColor panelColor = panel->property("color").value<QColor>();
        QVERIFY2(scheme.contains(panelColor.rgba()), qPrintable(panelColor.name(QColor::HexArgb)));
        QList<QQuickItem *> labels;
        collectLabels(content, labels);
        // Without labels the loop below would pass having checked nothing.
        QVERIFY(!labels.isEmpty());
        const QImage grab = s.window.grabWindow();
        // Equal sizes mean that scene coordinates are pixel coordinates. At a device pixel ratio
        // of 2 the grab would be twice as wide and high, and the areas below would miss their
        // labels.
        QCOMPARE(grab.size(), s.window.size());
        for (QQuickItem *label : labels) {
            const QString text = label->property("text").toString();
            const QColor color = label->property("color").value<QColor>();
            QVERIFY2(scheme.contains(color.rgba()), qPrintable(text + " in " + color.name(QColor::HexArgb)));
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(text));
            // Rounds outwards to whole pixels, then cuts the area to the grab so that drawn()
            // reads inside the image.
            const QRect area =
                label->mapRectToScene(QRectF(0, 0, label->width(), label->height())).toAlignedRect() &
                grab.rect();
            const DrawnLabel look = drawn(grab, area);
            QVERIFY2(
                look.contrast >= minimumContrast,
                qPrintable(
                    QStringLiteral("%1: %2 on %3").arg(text).arg(look.contrast).arg(look.background.name())));
        }

        // The screen's own popups go with the screen; one made here has no other owner, so it is
        // closed, waited for and deleted. Deleting is harmless if the pointer has turned null.
        if (made) {
            QMetaObject::invokeMethod(made, "close");
            QTRY_VERIFY_WITH_TIMEOUT(!made || !made->property("visible").toBool(), TestSupport::eventWaitMs);
            delete made.data();
        }
    }
};

VANTREL_GUI_TEST_CLASS(PopupLookTest)
#include "PopupLookTest.moc"
