// A link no browser opened, from whichever screen, shows its address over the window, selectable,
// until the user closes it; a refused link or one the desktop took shows nothing. A shared picture
// no image viewer opened shows its file the same way.
#include "Vantrel/UI/Root/UnopenedLink.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Support/TestWorld.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"
#include "Vantrel/UI/Settings/BundledDocument.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Vantrel;
using TVKMarkdown::LinkPolicy;

Q_DECLARE_METATYPE(std::function<void(const QUrl &)>)

class UnopenedLinkTest : public QObject {
    Q_OBJECT

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<UnopenedLink> link;
    std::unique_ptr<QQuickItem> view;
    bool desktopTakes = false;
    std::shared_ptr<LinkPolicy> policy =
        std::make_shared<LinkPolicy>([this](const QUrl &) { return desktopTakes; });

    QObject *alert() const { return view->findChild<QObject *>(QStringLiteral("unopenedLink")); }
    bool shown() const { return alert()->property("opened").toBool(); }
    QString heading() const { return alert()->property("heading").toString(); }
    QQuickItem *address() const {
        auto *content = alert()->property("contentItem").value<QQuickItem *>();
        return content->findChild<QQuickItem *>(QStringLiteral("alertSelectableText"));
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        window.resize(390, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        LinkPolicy::provide(engine, policy);
        ServiceLinks::setBackendOrigin(QUrl(QStringLiteral("https://api.vantrel.example")));
    }
    void init() {
        desktopTakes = false;
        link = std::make_unique<UnopenedLink>(policy->unopenedLinks());
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/UnopenedLinkView.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        view.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("link"), QVariant::fromValue(link.get())}})));
        QVERIFY(view);
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(390, 600));
    }
    void cleanup() {
        view.reset();
        link.reset();
        TestSupport::drainEvents();
    }

    // Every screen's links go through the link policy, so each shows the one alert.
    void everyScreensLinkShowsTheAddress_data() {
        // The views QML makes find the engine's policy; a screen made in C++ is given it.
        QTest::addColumn<std::function<void(const QUrl &)>>("open");
        QTest::newRow("a reply's link") << std::function<void(const QUrl &)>([this](const QUrl &url) {
            TVKMarkdown::MarkdownViewModel reply;
            QQmlEngine::setContextForObject(&reply, engine.rootContext());
            reply.openLink(url.toString());
        });
        QTest::newRow("a blocking screen's button") << std::function<void(const QUrl &)>(
            [this](const QUrl &url) { ServiceLinks::open(url, *policy); });
        QTest::newRow("a link in the licences") << std::function<void(const QUrl &)>([this](const QUrl &url) {
            BundledDocument licences;
            QQmlEngine::setContextForObject(&licences, engine.rootContext());
            licences.openLink(url.toString());
        });
    }
    void everyScreensLinkShowsTheAddress() {
        QFETCH(std::function<void(const QUrl &)>, open);
        QVERIFY(!shown());
        const QUrl page(QStringLiteral("https://help.vantrel.example/articles/a%20page?x=1"));
        open(page);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), TestSupport::eventWaitMs);
        QCOMPARE(address()->property("text").toString(), page.toString(QUrl::FullyEncoded));
        QVERIFY(address()->property("readOnly").toBool());
        QVERIFY(address()->property("selectByMouse").toBool());
        QVERIFY(address()->isVisible());
    }

    // Closed, the address is gone; the next link nothing opened shows again, and a link the desktop
    // took or the policy refused shows nothing.
    void closingClearsItAndOnlyUnopenedLinksShow() {
        const QUrl first(QStringLiteral("https://vantrel.example/terms"));
        policy->open(first);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), TestSupport::eventWaitMs);
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), TestSupport::eventWaitMs);
        QCOMPARE(link->address(), QString());

        // Links come to the alert in order: the one change seen is the last link's.
        QSignalSpy changes(link.get(), &UnopenedLink::addressChanged);
        QVERIFY(!policy->open(QUrl(QStringLiteral("javascript:alert(1)"))));
        desktopTakes = true;
        QVERIFY(policy->open(QUrl(QStringLiteral("https://vantrel.example/privacy"))));
        desktopTakes = false;
        QVERIFY(!policy->open(first));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), TestSupport::eventWaitMs);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(link->address(), first.toString());
    }

    // "Open" of a shared picture, with the share screen's targets: with no image viewer, the alert
    // names the viewer's copy of the picture, and the dialog stays up for another target; a viewer
    // that takes it ends the dialog and shows nothing. A link after the file reads as a link again.
    void aPictureNoViewerOpenedShowsItsFile() {
        TestSupport::TestWorld world;
        world.container.override(Vantrel::linkPolicyKey, policy);
        QTemporaryDir folder;
        SharedPicture picture({folder.filePath(QStringLiteral("share")), {}},
                              ShareMessageViewModel::Dependencies::resolve(world.container).targets);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        TestSupport::awaitTask(picture.present(image));
        QVERIFY(picture.sheet()->isShowing());

        picture.openImage();
        QTRY_VERIFY_WITH_TIMEOUT(shown(), TestSupport::eventWaitMs);
        QCOMPARE(heading(), QStringLiteral("No image viewer opened"));
        const QString path = address()->property("text").toString();
        QVERIFY2(path.startsWith(folder.filePath(QStringLiteral("share")) + QLatin1Char('/')),
                 qPrintable(path));
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), image);
        QVERIFY(address()->property("selectByMouse").toBool());
        QVERIFY(picture.sheet()->isShowing());
        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), TestSupport::eventWaitMs);

        desktopTakes = true;
        picture.openImage();
        QTRY_VERIFY_WITH_TIMEOUT(!picture.sheet()->isShowing(), TestSupport::eventWaitMs);
        TestSupport::drainEvents();
        QVERIFY(!shown());

        desktopTakes = false;
        const QUrl page(QStringLiteral("https://vantrel.example/terms"));
        policy->open(page);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), TestSupport::eventWaitMs);
        QCOMPARE(heading(), QStringLiteral("No browser opened"));
        QCOMPARE(address()->property("text").toString(), page.toString());
    }
};

VANTREL_GUI_TEST_CLASS(UnopenedLinkTest)
#include "UnopenedLinkTest.moc"
