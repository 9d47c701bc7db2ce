/*
 * Runs an image view against a local emulated server and checks what it loads, shows, offers in
 * its menu and saves. Before a test function the image folder on disk is emptied, then a new
 * server and loader are made and two pictures are put on the server. A test creates a view bound
 * to that loader, sets a URL and spins the event loop until the status is Loaded or Failed,
 * because the answer arrives through events. Requests counted by the server and signals caught by
 * spies then show whether a load was repeated, dropped or never sent.
 */
#include "Support/TestMain.h"

#include "Emulator/LogoImages.h"
#include "Emulator/Server.h"
#include "Support/Await.h"
#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/ImageSharer.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "TVKMarkdown/Views/MarkdownImageView.h"
#include "TVKMarkdown/Views/MarkdownItemActions.h"

#include <QBuffer>
#include <QDir>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TVKMarkdown;
using Status = MarkdownImageView::Status;

namespace {

// Encodes a plain picture of the given size in memory, so tests need no image files. The fill
// matters because a new QImage has undefined pixels.
QByteArray png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reduces the menu entries, which are maps, to their titles in order. The position of a title is
// also the index that trigger() takes.
QStringList imageMenuTitles(const QVariantList &entries) {
    QStringList list;
    for (const auto &entry : entries)
        list.append(entry.toMap().value(QStringLiteral("title")).toString());
    return list;
}

} // namespace

// The server and loader are replaced for each test function, so request counts and cached images
// start from zero.
class MarkdownImageViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Emulator::Server> server;
    std::unique_ptr<ImageLoader> loader;

    // Builds the address from the running server's origin, so it is valid only after init() has
    // made the server.
    QUrl image(const QString &name) const { return Emulator::LogoImages::url(server->origin(), name); }
    // Makes the server answer for this name from now on. A test may call it after a first request
    // has failed, as loadFailRetry() does with later.png.
    void put(const QString &name, QSize size) {
        server->updateKnobs([&](Emulator::Knobs &knobs) {
            knobs.images.insert(name, {png(size), "image/png", {}});
        });
    }
    // The view gets a plain pointer to the loader. Views are locals of the test functions, so they
    // are gone before cleanup() destroys the loader.
    std::unique_ptr<MarkdownImageView> makeView() {
        auto view = std::make_unique<MarkdownImageView>();
        view->setLoader(loader.get());
        return view;
    }

private slots:
    void init() {
        // A picture kept on disk by an earlier run could be shown without a request and upset the
        // counts. A folder that does not exist counts as removed, so a first run passes too.
        QVERIFY(QDir(ImageDiskCache::defaultFolder()).removeRecursively());
        server = std::make_unique<Emulator::Server>();
        loader = std::make_unique<ImageLoader>();
        put(QStringLiteral("wide.png"), {800, 400});
        put(QStringLiteral("square.png"), {50, 50});
    }
    void cleanup() {
        // Events still queued are delivered while the loader and server exist. The loader then
        // goes before the server it loads from.
        TestSupport::drainEvents();
        loader.reset();
        server.reset();
    }

    // The aspect height, capped at twice the view's width; 100 until an image is shown.
    void heights_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        // 300 * 400 / 800 = 150.
        QTest::newRow("800 x 400 in 300") << QSize(800, 400) << 300.0 << 150.0;
        QTest::newRow("with a maximum width of 200") << QSize(800, 400) << 200.0 << 100.0;
        QTest::newRow("not loaded") << QSize() << 300.0 << 100.0;
        // The aspect alone would give 30,000,000; the cap is 2 * 300 = 600.
        QTest::newRow("1 x 100000 is capped") << QSize(1, 100000) << 300.0 << 600.0;
    }
    void heights() {
        QFETCH(QSize, image);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        // The last argument is 300 in every row. The row with width 200 expects 200 * 400 / 800 =
        // 100, where 300 would have given 150, so the narrower width decides.
        QCOMPARE(MarkdownImageView::heightFor(image, width, 300), height);
    }

    // One load per URL; a failed one shows the panel and Retry loads again; the resize signal only
    // after a success.
    void loadFailRetry() {
        auto view = makeView();
        QSignalSpy loaded(view.get(), &MarkdownImageView::loaded);
        view->setUrl(image(QStringLiteral("wide.png")));
        // Setting the same URL again while it loads must not start a second load; the counts of
        // one request and one signal below check this.
        view->setUrl(image(QStringLiteral("wide.png")));
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Loaded, TestSupport::eventWaitMs);
        QCOMPARE(view->imageSize(), QSize(800, 400));
        QCOMPARE(server->requests(QStringLiteral("image")).size(), 1);
        QCOMPARE(loaded.size(), 1);

        // The server has no picture of this name yet, so the load fails. The earlier picture must
        // be gone from the view, and the signal count stays at 1.
        view->setUrl(image(QStringLiteral("later.png")));
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Failed, TestSupport::eventWaitMs);
        QVERIFY(view->imageSize().isEmpty());
        QCOMPARE(loaded.size(), 1);
        put(QStringLiteral("later.png"), {20, 10});
        view->retry();
        // Read before the event loop runs again, so it shows that retry() itself moves the status
        // back to Loading.
        QCOMPARE(view->status(), Status::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Loaded, TestSupport::eventWaitMs);
        QCOMPARE(view->imageSize(), QSize(20, 10));
        QCOMPARE(loaded.size(), 2);
    }

    // Other schemes fail without a request.
    void blockedScheme() {
        auto view = makeView();
        view->setUrl(QUrl(QStringLiteral("file:///etc/hosts")));
        // The failure may be reported through the event loop, so the status is awaited before the
        // request count is read.
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Failed, TestSupport::eventWaitMs);
        QCOMPARE(server->requests().size(), 0);
    }

    // A load that ends after the view moved on to another URL is dropped: the view keeps showing the
    // newer image and signals no second resize.
    void staleCompletionIsDropped() {
        // The delay applies to one image request only, so wide.png is slow and square.png is
        // answered at once.
        server->setFault(QStringLiteral("image"), {.delayMs = 800, .times = 1});
        auto view = makeView();
        QSignalSpy loaded(view.get(), &MarkdownImageView::loaded);
        view->setUrl(image(QStringLiteral("wide.png")));
        // The slow request must have reached the server before the URL changes. Otherwise
        // square.png could take the single delay and the order under test would be lost.
        QTRY_COMPARE_WITH_TIMEOUT(server->requests(QStringLiteral("image")).size(), 1,
                                  TestSupport::eventWaitMs);
        view->setUrl(image(QStringLiteral("square.png")));
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Loaded, TestSupport::eventWaitMs);
        // Both pictures are counted in the loader's cache, so the slow one is kept there although
        // the view no longer wants it.
        QTRY_COMPARE_WITH_TIMEOUT(loader->cachedCount(), 2,
                                  TestSupport::eventWaitMs); // the slow load has ended
        // Its completion reaches the view on a posted turn.
        TestSupport::drainEvents();
        QCOMPARE(view->imageSize(), QSize(50, 50));
        QCOMPARE(loaded.size(), 1);
    }

    // The menu before and after loading; "Open in Browser" goes through the link policy.
    void menus() {
        // Declared before the engine, so the list outlives the policy whose callback writes to it.
        QList<QUrl> opened;
        // The engine the views are shown in: its policy takes the links.
        QQmlEngine engine;
        LinkPolicy::provide(engine, std::make_shared<LinkPolicy>([&](const QUrl &url) {
                                opened.append(url);
                                return true;
                            }));
        auto view = makeView();
        // A view made in C++ has no QML context. This one ties it to the engine, where the link
        // policy and later the sharer are given.
        QQmlEngine::setContextForObject(view.get(), engine.rootContext());
        MarkdownItemActions actions;
        actions.setProperty("imageView", QVariant::fromValue(view.get()));
        const QUrl url = image(QStringLiteral("wide.png"));
        actions.setItemData(QVariant::fromValue(MarkdownItem{MarkdownImage{url, std::nullopt}}));
        view->setUrl(url);
        // Read right after setUrl(), before any event can deliver the picture, so only the entry
        // that needs no picture is there.
        QCOMPARE(imageMenuTitles(actions.entries()), QStringList{QStringLiteral("Open in Browser")});
        actions.trigger(0);
        QCOMPARE(opened, QList<QUrl>{url});
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Loaded, TestSupport::eventWaitMs);
        QCOMPARE(imageMenuTitles(actions.entries()),
                 (QStringList{QStringLiteral("Copy"), QStringLiteral("Save to Pictures")}));

        // With a sharer given to the engine, "Share" hands it the shown image and the item view it came
        // from.
        QList<std::pair<QSize, QQuickItem *>> shared;
        // Given after the view has loaded: the next call of entries() already lists "Share", at
        // index 2.
        provideImageSharer(engine, [&](const QImage &picture, QQuickItem *from) {
            shared.append({picture.size(), from});
        });
        QCOMPARE(imageMenuTitles(actions.entries()),
                 (QStringList{QStringLiteral("Copy"), QStringLiteral("Save to Pictures"),
                              QStringLiteral("Share")}));
        actions.trigger(2);
        QCOMPARE(shared, (QList<std::pair<QSize, QQuickItem *>>{{view->imageSize(), view.get()}}));

        // A reply's image of another scheme is never opened.
        auto other = makeView();
        QQmlEngine::setContextForObject(other.get(), engine.rootContext());
        actions.setProperty("imageView", QVariant::fromValue(other.get()));
        other->setUrl(QUrl(QStringLiteral("file:///etc/hosts")));
        QCOMPARE(imageMenuTitles(actions.entries()), QStringList{QStringLiteral("Open in Browser")});
        // The entry is offered but has no effect. The item data still names wide.png, so opening
        // that instead would also raise the count above 1.
        actions.trigger(0);
        QCOMPARE(opened.size(), 1);
    }

    // Saving writes a PNG of our own name and never overwrites; a failed save tells the user.
    void saving() {
        QTemporaryDir dir;
        auto view = makeView();
        view->setUrl(image(QStringLiteral("square.png")));
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Loaded, TestSupport::eventWaitMs);
        view->setPicturesFolder(dir.path());
        // Two saves of the same picture in a row must leave two files, so the second has to find a
        // free name.
        QVERIFY(view->saveToPictures());
        QVERIFY(view->saveToPictures());
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 2);
        for (const auto &file : files) {
            QVERIFY(file.startsWith(QStringLiteral("Vantrel image ")) &&
                    file.endsWith(QStringLiteral(".png")));
            QCOMPARE(QImage(dir.filePath(file)).size(), QSize(50, 50));
        }
        QCOMPARE(view->notice(), QString());

        // A WebP (named in any letter case) is saved as a PNG.
        const QDir webp(dir.filePath(QStringLiteral("webp")));
        server->updateKnobs([&](Emulator::Knobs &knobs) {
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // Needs Qt's WebP image plugin at run time; without it nothing is written to the
            // buffer.
            picture.save(&buffer, "WEBP");
            knobs.images.insert(QStringLiteral("pic.WEBP"), {bytes, "image/webp", {}});
        });
        view->setUrl(image(QStringLiteral("pic.WEBP")));
        QTRY_COMPARE_WITH_TIMEOUT(view->status(), Status::Loaded, TestSupport::eventWaitMs);
        // The test never creates this folder, so a successful save shows that the view makes a
        // missing one.
        view->setPicturesFolder(webp.path());
        QVERIFY(view->saveToPictures());
        const QStringList saved = webp.entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QFile file(webp.filePath(saved.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file name alone would not prove a conversion, so the first eight bytes are compared
        // with the PNG signature.
        QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
        QCOMPARE(QImage(file.fileName()).size(), QSize(40, 20));

        // An ordinary file stands where the folder should be, so nothing can be created below it.
        // This fails whatever rights the user running the test has.
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        view->setPicturesFolder(blocker.fileName());
        QVERIFY(!view->saveToPictures());
        QCOMPARE(view->notice(), QStringLiteral("The image could not be saved."));
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the moc output has to be included after it.
VANTREL_GUI_TEST_CLASS(MarkdownImageViewTest)
#include "MarkdownImageViewTest.moc"
