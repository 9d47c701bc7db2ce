// The app's microphone question and page, drawn as the window shows them: the question comes up when
// the permission asks, its buttons (and Escape) answer it and the permission stores the answer; the
// voice panel's "Open Settings" opens the page, which shows the stored answer and changes it.
#include "Vantrel/UI/Voice/MicrophoneAccess.h"
#include "Platform/Async/Spawn.h"
#include "Support/TestMain.h"
#include "Support/VoicePanelWorld.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Vantrel;
using Platform::Audio::MicrophonePermission;

namespace {

QCoro::Task<void> requestInto(MicrophonePermission *permission, std::optional<bool> *answer) {
    *answer = co_await permission->requestRecordPermission();
}

// A window with the panel's view over a panel in a state and the microphone dialogs above it.
struct MicrophoneWindow {
    TestSupport::VoicePanelWorld world;
    std::shared_ptr<MicrophoneAccess> access = world.container.resolve(microphoneAccessKey);
    std::shared_ptr<Settings::SettingsManager> settings = world.container.resolve(Settings::settingsKey);
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> panelView;
    std::unique_ptr<QQuickItem> dialogs;

    explicit MicrophoneWindow(const QString &state) {
        world.panel = TestSupport::makePanel(world, state);
        window.resize(390, 600);
        panelView = make(QStringLiteral("VeliskView"),
                         {{QStringLiteral("viewModel"), QVariant::fromValue(world.panel.get())}});
        panelView->setY(300);
        dialogs = make(QStringLiteral("MicrophoneAccessView"),
                       {{QStringLiteral("access"), QVariant::fromValue(access.get())}});
        window.show();
    }
    std::unique_ptr<QQuickItem> make(const QString &type, const QVariantMap &properties) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/%1.qml").arg(type)));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> item(
            qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        item->setParentItem(window.contentItem());
        item->setSize({390, 300});
        return item;
    }
    QObject *dialog(const char *name) const { return dialogs->findChild<QObject *>(QLatin1String(name)); }
    bool opened(const char *name) const { return dialog(name)->property("opened").toBool(); }
    // An item under item in the visual tree (a repeater's buttons have no other parent), by name.
    static QQuickItem *under(QQuickItem *item, const QString &name) {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = under(child, name))
                return found;
        }
        return nullptr;
    }
    // A button of the open dialog by its text, once it is where a click reaches it: the dialog
    // remakes its buttons when the answer changes and takes its place as it opens.
    QQuickItem *button(const char *name, const QString &text) const {
        QObject *popup = dialog(name);
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        QQuickItem *found = content ? under(content, QStringLiteral("alertButton_") + text) : nullptr;
        if (!found || !popup->property("opened").toBool() || !found->isVisible() || found->width() <= 0)
            return nullptr;
        const QRectF area = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
        const QPointF centre = found->mapToScene(QPointF(found->width() / 2, found->height() / 2));
        if (!area.contains(centre) || !QRectF(0, 0, window.width(), window.height()).contains(centre))
            return nullptr;
        // A button just made lies over its neighbour until the row has laid it out.
        for (QQuickItem *sibling : found->parentItem()->childItems()) {
            if (sibling != found && sibling->objectName().startsWith(QLatin1String("alertButton_")) &&
                sibling->mapRectToScene(QRectF(0, 0, sibling->width(), sibling->height())).contains(centre))
                return nullptr;
        }
        return found;
    }
    void press(const char *name, const QString &text) {
        QTRY_VERIFY2_WITH_TIMEOUT(button(name, text), qPrintable(text), TestSupport::eventWaitMs);
        QQuickItem *found = button(name, text);
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint());
    }
    std::optional<QString> stored() const { return settings->microphonePermission(); }
};

} // namespace

class MicrophoneAccessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    // The permission's question, answered in the dialog; what it answers is stored once.
    void theQuestionAnswers_data() {
        QTest::addColumn<QString>("how"); // a button's text, or "Escape"
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allow") << "Allow" << true;
        QTest::newRow("don't allow") << "Don't Allow" << false;
        QTest::newRow("escape") << "Escape" << false;
    }
    void theQuestionAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, allowed);
        MicrophoneWindow shown(QStringLiteral("listening"));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        shown.settings->setMicrophonePermission(std::nullopt);
        MicrophonePermission permission(
            {[settings = shown.settings] { return settings->microphonePermission(); },
             [settings = shown.settings](std::optional<QString> text) {
                 settings->setMicrophonePermission(text);
             }},
            shown.access);
        std::optional<bool> answer;
        Platform::spawn(requestInto(&permission, &answer));
        QTRY_VERIFY_WITH_TIMEOUT(shown.opened("microphoneQuestion"), TestSupport::eventWaitMs);
        QVERIFY(shown.access->asking());
        if (how == u"Escape")
            QTest::keyClick(&shown.window, Qt::Key_Escape);
        else
            shown.press("microphoneQuestion", how);
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), TestSupport::eventWaitMs);
        QCOMPARE(*answer, allowed);
        QVERIFY(!shown.access->asking());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.opened("microphoneQuestion"), TestSupport::eventWaitMs);
        QCOMPARE(shown.stored(),
                 MicrophonePermission::storedText(allowed ? Platform::Audio::RecordPermission::granted
                                                          : Platform::Audio::RecordPermission::denied));
        // Asked once: the next start takes the stored answer.
        answer.reset();
        Platform::spawn(requestInto(&permission, &answer));
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), TestSupport::eventWaitMs);
        QCOMPARE(*answer, allowed);
        QVERIFY(!shown.access->asking());
    }

    // Missing access on the panel: "Open Settings" opens the page, which allows the microphone and,
    // opened again, turns it off.
    void openSettingsChangesTheStoredAnswer() {
        MicrophoneWindow shown(QStringLiteral("settingsError"));
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QTRY_COMPARE_WITH_TIMEOUT(shown.world.panel->stateName(), QStringLiteral("settingsError"),
                                  TestSupport::eventWaitMs);
        shown.settings->setMicrophonePermission(QStringLiteral("denied"));
        auto *link = shown.panelView->findChild<QQuickItem *>(QStringLiteral("openSettingsButton"));
        QVERIFY(link && link->isVisible());
        QCOMPARE(link->property("text").toString(), QStringLiteral("Open Settings"));
        const auto open = [&] {
            QTest::mouseClick(&shown.window, Qt::LeftButton, {},
                              link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
            QTRY_VERIFY_WITH_TIMEOUT(shown.opened("microphonePage"), TestSupport::eventWaitMs);
        };
        open();
        shown.press("microphonePage", QStringLiteral("Allow"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.opened("microphonePage"), TestSupport::eventWaitMs);
        QVERIFY(!shown.access->pageOpen());
        QCOMPARE(shown.stored(), QStringLiteral("granted"));
        open();
        shown.press("microphonePage", QStringLiteral("Turn Off"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.opened("microphonePage"), TestSupport::eventWaitMs);
        QCOMPARE(shown.stored(), QStringLiteral("denied"));
        // Done leaves it as it is.
        open();
        shown.press("microphonePage", QStringLiteral("Done"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.opened("microphonePage"), TestSupport::eventWaitMs);
        QCOMPARE(shown.stored(), QStringLiteral("denied"));
    }
};

VANTREL_GUI_TEST_CLASS(MicrophoneAccessTest)
#include "MicrophoneAccessTest.moc"
