// The app-icon picker's model over a scripted icon service: the choices that ask for nothing, the
// checkmark that moves only once a change is made, and the desktop's service, which keeps the choice
// and shows it as the windows' icon.
#include "Vantrel/UI/Debug/IconPickerViewModel.h"
#include "DebugFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QGuiApplication>
#include <QIcon>
#include <QTest>

using DebugTest::DebugServices;
using Vantrel::Icon;
using Vantrel::IconPickerViewModel;

namespace {

// The checkmark starts from the service's icon, so the tests set s.icons->current before they call
// this.
std::unique_ptr<IconPickerViewModel> iconPicker(DebugServices &s) {
    return std::make_unique<IconPickerViewModel>(IconPickerViewModel::Dependencies::resolve(s.container));
}

// The window icon as pixels, to compare with an icon's artwork.
QImage pixelsOf(const QIcon &icon) {
    // A fixed size and pixel format make two images comparable, since images that differ in either
    // are not equal even when they show the same artwork.
    return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage artworkPixels(Icon icon) {
    // QIcon takes a file name and not a URL. Dropping the first three characters turns a source of
    // the form qrc:/x into the resource path :/x.
    return pixelsOf(QIcon(Vantrel::artworkSource(icon).mid(3)));
}

} // namespace

class IconPickerViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void iconsAreListedInOrderWithTheirNames() {
        DebugServices s;
        auto model = iconPicker(s);
        QStringList names;
        QStringList titles;
        // Each entry is a variant map: the name is the raw value that setIcon accepts as text, the
        // title is what the user reads.
        for (const QVariant &icon : model->icons()) {
            names << icon.toMap().value("name").toString();
            titles << icon.toMap().value("title").toString();
        }
        QCOMPARE(names,
                 (QStringList{"AppIcon", "AppIcon-Lighthouse", "AppIcon-Circle", "AppIcon-NewCircle"}));
        QCOMPARE(titles, (QStringList{"Default", "The Lighthouse™", "The Circle™", "The New Circle™"}));
        // Raw values are matched with their case, so the lower-case spelling of a known icon finds
        // nothing.
        QCOMPARE(Vantrel::iconFromRawValue(QStringLiteral("appicon-circle")), std::nullopt);
    }

    void theCheckmarkStartsOnTheIconInUse_data() {
        QTest::addColumn<std::optional<QString>>("inUse");
        QTest::addColumn<QString>("checked");
        // An empty optional means that no alternate icon is in use, and the model shows that as
        // AppIcon.
        QTest::newRow("the default") << std::optional<QString>() << "AppIcon";
        QTest::newRow("an alternate") << std::optional<QString>("AppIcon-NewCircle") << "AppIcon-NewCircle";
        // The service reports a name outside the four choices, and the checkmark falls back to the
        // default instead of resting on nothing.
        QTest::newRow("an unknown name") << std::optional<QString>("AppIcon-Old") << "AppIcon";
    }
    void theCheckmarkStartsOnTheIconInUse() {
        QFETCH(std::optional<QString>, inUse);
        QFETCH(QString, checked);
        DebugServices s;
        s.icons->current = inUse;
        QCOMPARE(iconPicker(s)->currentIconName(), checked);
    }

    void choosingTheIconInUseAsksForNothing_data() {
        QTest::addColumn<std::optional<QString>>("inUse");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the default again") << std::optional<QString>() << "AppIcon";
        QTest::newRow("the alternate again") << std::optional<QString>("AppIcon-Circle") << "AppIcon-Circle";
        // Here the choice is not the icon in use but a name the model does not know. It is ignored
        // in the same way: no request is made and the checkmark stays.
        QTest::newRow("an unknown name") << std::optional<QString>() << "AppIcon-Old";
    }
    void choosingTheIconInUseAsksForNothing() {
        QFETCH(std::optional<QString>, inUse);
        QFETCH(QString, chosen);
        DebugServices s;
        s.icons->current = inUse;
        auto model = iconPicker(s);
        const QString before = model->currentIconName();
        model->setIcon(chosen);
        // A change finishes asynchronously, so the pending events are run first. Without this, the
        // checks below could pass merely because a request had not arrived yet.
        TestSupport::drainEvents();
        QVERIFY(s.icons->requests.isEmpty());
        QCOMPARE(model->currentIconName(), before);
    }

    void theCheckmarkMovesOnceTheChangeIsMade() {
        DebugServices s;
        s.icons->current = QStringLiteral("AppIcon-Circle");
        auto model = iconPicker(s);
        QSignalSpy moves(model.get(), &IconPickerViewModel::currentIconChanged);
        model->setIcon(Icon::primary);
        // The checkmark follows the service's answer and not the click, hence the wait. The next
        // icon is chosen only after this change is done, so the two requests cannot overlap.
        QTRY_COMPARE_WITH_TIMEOUT(model->currentIcon(), Icon::primary, TestSupport::eventWaitMs);
        model->setIcon(Icon::lighthouse);
        QTRY_COMPARE_WITH_TIMEOUT(model->currentIcon(), Icon::lighthouse, TestSupport::eventWaitMs);
        // The default icon is requested as an empty optional, not by the name AppIcon; an
        // alternate is requested by its raw value.
        QCOMPARE(s.icons->requests,
                 (QList<std::optional<QString>>{std::nullopt, QStringLiteral("AppIcon-Lighthouse")}));
        // One signal for each completed change: Circle to the default, then the default to
        // Lighthouse.
        QCOMPARE(moves.size(), 2);
    }

    // A refused change leaves the checkmark on the icon in use and is logged; the default icon is
    // then still in use, so choosing it asks for nothing.
    void aRefusedChangeKeepsTheCheckmark() {
        DebugServices s;
        s.icons->refuses = true;
        auto model = iconPicker(s);
        model->setIcon(Icon::newCircle);
        // A refused change moves nothing on the screen, so the log entry is the sign that the
        // attempt has ended. Only after it does checking the checkmark prove anything.
        QTRY_COMPARE_WITH_TIMEOUT(s.logger->calls().size(), std::size_t(1), TestSupport::eventWaitMs);
        QCOMPARE(s.logger->calls().front().message, QStringLiteral("Error setting alternate icon"));
        QCOMPARE(model->currentIcon(), Icon::primary);
        model->setIcon(Icon::primary);
        TestSupport::drainEvents();
        // The single request is the refused one for the new circle. Had the checkmark moved to
        // that icon, choosing the default would have made a second.
        QCOMPARE(s.icons->requests.size(), 1);
        QCOMPARE(model->currentIcon(), Icon::primary);
    }

    // The desktop keeps the choice as a preference and shows it on the windows, from the start on.
    void theDesktopServiceShowsTheChoiceOnTheWindows() {
        DebugServices s;
        // The preference is stored before the service exists, so the window icon checked below has
        // to be set while the service is constructed.
        s.settings->setAlternateIconName(QStringLiteral("AppIcon-Circle"));
        auto service = std::make_shared<Vantrel::DesktopAppIconService>(s.settings);
        QCOMPARE(service->alternateIconName(), std::optional<QString>("AppIcon-Circle"));
        QCOMPARE(pixelsOf(QGuiApplication::windowIcon()), artworkPixels(Icon::circle));

        TestSupport::awaitTask(service->setAlternateIconName(QStringLiteral("AppIcon-Lighthouse")));
        QCOMPARE(s.settings->alternateIconName(), std::optional<QString>("AppIcon-Lighthouse"));
        QCOMPARE(pixelsOf(QGuiApplication::windowIcon()), artworkPixels(Icon::lighthouse));

        // AppIcon is refused although it names the default: the service takes alternates by name
        // and the default only as an empty optional.
        for (const QString &refused : {QStringLiteral("AppIcon"), QStringLiteral("AppIcon-Old")}) {
            bool threw = false;
            try {
                TestSupport::awaitTask(service->setAlternateIconName(refused));
            } catch (const Vantrel::AppIconError &) {
                threw = true;
            }
            // Checked after the try block, so a call that returns without throwing fails the test
            // too.
            QVERIFY(threw);
        }
        // Neither refused name replaced the choice made before the loop.
        QCOMPARE(service->alternateIconName(), std::optional<QString>("AppIcon-Lighthouse"));

        TestSupport::awaitTask(service->setAlternateIconName(std::nullopt));
        QCOMPARE(service->alternateIconName(), std::nullopt);
        QCOMPARE(pixelsOf(QGuiApplication::windowIcon()), artworkPixels(Icon::primary));
        // Two null images compare equal, so missing artwork would let the pixel comparisons above
        // pass. These two lines rule that out: the default's artwork loads and differs from the
        // lighthouse's.
        QVERIFY(!artworkPixels(Icon::primary).isNull());
        QVERIFY(artworkPixels(Icon::primary) != artworkPixels(Icon::lighthouse));

        // A stored name the app does not know (an edited preference) is the default icon.
        s.settings->setAlternateIconName(QStringLiteral("AppIcon-Old"));
        QCOMPARE(Vantrel::DesktopAppIconService(s.settings).alternateIconName(), std::nullopt);
    }
};

// The GUI form of the macro is used because pixmaps and the window icon need a QGuiApplication.
VANTREL_GUI_TEST_CLASS(IconPickerViewModelTest)
#include "IconPickerViewModelTest.moc"
