// The configurator on the rendered main screen: when it shows, a tap on a segment choosing its model,
// a second tap opening and closing the details (a popover in a wide window, a drawer with a Close
// button in a compact one, never for the unknown category), the Plugins button opening the
// plug-in selection, and a category's name shown as the plain text it is.
#include "Support/Await.h"
#include "Support/Frames.h"
#include "Vantrel/Configurator/ConfiguratorFixture.h"
#include "Vantrel/Main/RenderedMainScreen.h"

#include <QFontMetricsF>
#include <QQuickImageProvider>

#include <algorithm>
#include <atomic>

using namespace ConfiguratorTest;

namespace {

// The items of that name under item, depth first; a repeater's items are its parent's visual
// children, not its object children.
void collectItems(QQuickItem *item, const QString &name, QList<QQuickItem *> &found) {
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        collectItems(child, name, found);
    }
}

// Counts the images asked of it (from any thread), as a listener would count requests.
class ProbeImages final : public QQuickImageProvider {
public:
    explicit ProbeImages(std::shared_ptr<std::atomic<int>> requests)
        : QQuickImageProvider(QQuickImageProvider::Image)
        , requests_(std::move(requests)) {}
    QImage requestImage(const QString &, QSize *size, const QSize &) override {
        ++*requests_;
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::red);
        if (size)
            *size = image.size();
        return image;
    }

private:
    std::shared_ptr<std::atomic<int>> requests_;
};

// The main screen over a models list with the given offer, loaded once the screen is open.
struct ConfiguratorScreen : MainTest::RenderedMainScreen {
    explicit ConfiguratorScreen(const QStringList &offered = allModels,
                                const QList<CatalogueCategory> &categories = threeCategories) {
        f.transport->route(QStringLiteral("/models"), catalogueBody(offered, categories));
    }

    bool openWithModels(QSize size = {390, 844}) {
        if (!open(size))
            return false;
        f.loadModels();
        return true;
    }

    // The selector's segments, from the leading one.
    QList<QQuickItem *> segments() const {
        QQuickItem *control = item(QStringLiteral("modelSegments"));
        if (!control)
            return {};
        QList<QQuickItem *> found;
        collectItems(control, QStringLiteral("segment"), found);
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->x() < b->x(); });
        return found;
    }
    bool configuratorShows() const {
        QQuickItem *selector = item(QStringLiteral("modelSelector"));
        return selector && selector->isVisible() && selector->height() > 0 && selector->opacity() > 0 &&
               item(QStringLiteral("configuratorSlot"))->height() > 0;
    }
    QString currentSlug() const { return root->conversationCoordinator()->modelState().slug(); }
};

} // namespace

class ConfiguratorViewTest : public QObject {
    Q_OBJECT

private slots:
    void theConfiguratorShowsForANewConversationOnly_data() {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("pickerOff");
        QTest::addColumn<bool>("replied");
        QTest::addColumn<bool>("shown");
        QTest::newRow("new, three categories") << allModels << false << false << true;
        QTest::newRow("new, two categories") << QStringList{"qrm-3.5", "qrm-4"} << false << false << true;
        QTest::newRow("one category") << QStringList{"qrm-3.5"} << false << false << false;
        QTest::newRow("picker switched off") << allModels << true << false << false;
        // Once the conversation has messages their model is the one it goes on with: no selector.
        QTest::newRow("after the first reply") << allModels << false << true << false;
    }
    void theConfiguratorShowsForANewConversationOnly() {
        QFETCH(QStringList, offered);
        QFETCH(bool, pickerOff);
        QFETCH(bool, replied);
        QFETCH(bool, shown);
        // Exactly one category would show with a single offered default.
        ConfiguratorScreen s(offered, offered.size() == 1 ? QList{threeCategories[0], threeCategories[1]}
                                                          : threeCategories);
        s.f.setFlag(Flagpole::RemoteFeatureFlagKey::disableModelPicker, pickerOff);
        QVERIFY(s.openWithModels());
        if (replied) {
            QTRY_VERIFY_WITH_TIMEOUT(s.configuratorShows(), TestSupport::eventWaitMs);
            TarvikTest::reply(s.f, *s.root->conversationCoordinator(), QStringLiteral("Hello"),
                              {TarvikTest::line(QStringLiteral("R-1"), QStringLiteral("A-1"),
                                                QStringLiteral("assistant"), QStringLiteral("Hi"))});
        }
        QTRY_COMPARE_WITH_TIMEOUT(s.configuratorShows(), shown, TestSupport::eventWaitMs);
    }

    void aTapSelectsAndASecondOpensTheDetails_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("closeButton");
        QTest::addColumn<QSizeF>("detailsSize");
        QTest::newRow("wide") << QSize(1000, 900) << false << QSizeF(400, 600);
        QTest::newRow("compact") << QSize(390, 844) << true << QSizeF(390, 804);
    }
    void aTapSelectsAndASecondOpensTheDetails() {
        QFETCH(QSize, window);
        QFETCH(bool, closeButton);
        QFETCH(QSizeF, detailsSize);
        ConfiguratorScreen s;
        QVERIFY(s.openWithModels(window));
        QTRY_COMPARE_WITH_TIMEOUT(s.segments().size(), 3, TestSupport::eventWaitMs);
        // The segments take their places at the next polish, before a frame; a click before it can land
        // on a neighbour.
        QVERIFY(TestSupport::renderFrame(s.window));
        QCOMPARE(s.currentSlug(), QStringLiteral("qrm-3.5")); // the account's default
        s.f.events->clear();
        s.f.haptics->played.clear();

        s.click(s.segments().at(1));
        QTRY_COMPARE_WITH_TIMEOUT(s.currentSlug(), QStringLiteral("qrm-4"), TestSupport::eventWaitMs);
        QVERIFY(s.f.haptics->played.contains(QStringLiteral("medium")));
        QCOMPARE(s.f.eventNames(), QStringList{QStringLiteral("iOS: Thread: Toggle Model")});
        QVERIFY(!s.isOpen(QStringLiteral("modelDetails")));

        s.click(s.segments().at(1));
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("modelDetails")), TestSupport::eventWaitMs);
        QCOMPARE(s.object(QStringLiteral("detailsTitle"))->property("text").toString(),
                 QStringLiteral("QRM-4"));
        QCOMPARE(s.isShown(QStringLiteral("detailsCloseButton")), closeButton);
        auto *details = s.object(QStringLiteral("modelDetails"));
        QCOMPARE(QSizeF(details->property("width").toReal(), details->property("height").toReal()),
                 detailsSize);
        QCOMPARE(s.f.eventNames().last(), QStringLiteral("iOS: Navigation: Model Info"));
        QCOMPARE(s.currentSlug(), QStringLiteral("qrm-4"));

        if (closeButton)
            s.click(QStringLiteral("detailsCloseButton"));
        else
            s.click(s.segments().at(1));
        QTRY_VERIFY_WITH_TIMEOUT(s.isShut(QStringLiteral("modelDetails")), TestSupport::eventWaitMs);
    }

    void theUnknownSegmentNeverOpensTheDetails() {
        ConfiguratorScreen s;
        QVERIFY(s.openWithModels({1000, 900}));
        QTRY_COMPARE_WITH_TIMEOUT(s.segments().size(), 3, TestSupport::eventWaitMs);
        s.click(s.segments().at(2));
        QTRY_COMPARE_WITH_TIMEOUT(s.currentSlug(), QStringLiteral("qrm-5"), TestSupport::eventWaitMs);
        // The tap's handlers run as it is delivered: a popup asked to open would be visible now.
        s.click(s.segments().at(2));
        QVERIFY(s.isShut(QStringLiteral("modelDetails")));
    }

    // The name is the backend's to choose: markup in it shows as its characters, and an image it
    // names is never fetched (a fetch would tell any address that the app opened a new chat).
    void aCategoryNameIsShownAsPlainText() {
        const QString name = QStringLiteral("<img src=\"image://probe/pixel.png\"><b>Fast</b>");
        ConfiguratorScreen s(allModels,
                             {{"qrm_3.5", name, "qrm-3.5"}, threeCategories[1], threeCategories[2]});
        const auto requests = std::make_shared<std::atomic<int>>(0);
        s.engine.addImageProvider(QStringLiteral("probe"), new ProbeImages(requests));
        QVERIFY(s.openWithModels());
        QTRY_COMPARE_WITH_TIMEOUT(s.segments().size(), 3, TestSupport::eventWaitMs);

        QList<QQuickItem *> labels;
        collectItems(s.segments().at(0), QStringLiteral("categoryName"), labels);
        QCOMPARE(labels.size(), 1);
        QQuickItem *label = labels.first();
        QCOMPARE(label->property("text").toString(), name);
        // Every character takes its room: no tag was read as markup.
        const qreal literalWidth =
            QFontMetricsF(label->property("font").value<QFont>()).horizontalAdvance(name);
        QTRY_VERIFY_WITH_TIMEOUT(label->implicitWidth() >= literalWidth - 1, TestSupport::eventWaitMs);
        QVERIFY(!s.window.grabWindow().isNull()); // a frame drawn with it
        QCOMPARE(requests->load(), 0);
    }

    void thePluginsButtonOpensTheSelection() {
        ConfiguratorScreen s;
        QVERIFY(s.openWithModels());
        QTRY_VERIFY_WITH_TIMEOUT(s.configuratorShows(), TestSupport::eventWaitMs);
        QVERIFY(!s.isShown(QStringLiteral("pluginsButton")));

        const auto coordinator = s.root->conversationCoordinator();
        coordinator->select(s.f.modelsProvider->models().last()); // the one taking plug-ins
        QTRY_VERIFY_WITH_TIMEOUT(s.isShown(QStringLiteral("pluginsButton")), TestSupport::eventWaitMs);
        s.click(QStringLiteral("pluginsButton"));
        QTRY_VERIFY_WITH_TIMEOUT(s.isOpen(QStringLiteral("pluginsSheet")), TestSupport::eventWaitMs);
    }
};

VANTREL_GUI_TEST_CLASS(ConfiguratorViewTest)
#include "ConfiguratorViewTest.moc"
