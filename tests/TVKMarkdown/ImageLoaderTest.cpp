#include "Support/Await.h"
#include "Support/TestMain.h"

#include "Emulator/LogoImages.h"
#include "Emulator/Server.h"
#include "Platform/Memory/MemoryPressure.h"
#include "TVKMarkdown/Views/ImageLoader.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtEndian>

using namespace TVKMarkdown;

namespace {

QByteArray encoded(QSize size, const char *format, bool progressive = false) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A progressive JPEG of size with count more scans before its end, each a scan header (the first DC
// scan of one component) without data, with filler before each: bytes the decoder skips up to the
// next marker.
QByteArray withEmptyScans(QSize size, int count, QByteArray filler = {}) {
    QByteArray bytes = encoded(size, "JPEG", true);
    const QByteArray scan = filler + QByteArray::fromHex("ffda0008010100000001");
    bytes.insert(bytes.size() - 2, scan.repeated(count));
    return bytes;
}

// A GIF of one 2 x 2 frame at the top left of a logical screen of the given size.
QByteArray gifOnScreen(quint16 width, quint16 height) {
    QByteArray bytes = QByteArray::fromBase64("R0lGODlhAgACAIAAAAAAAP///yH5BAAAAAAALAAAAAACAAIAAAIChFEAOw==");
    qToLittleEndian(width, bytes.data() + 6);
    qToLittleEndian(height, bytes.data() + 8);
    return bytes;
}

// The outcome of a load as text: the image's size, or the kind of failure.
QString outcome(ImageLoader &loader, const QUrl &url) {
    try {
        const QImage image = TestSupport::awaitTask(loader.load(url));
        return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
    } catch (const ImageLoadError &e) {
        static const char *const kinds[] = {"blocked scheme", "blocked redirect",   "status",
                                            "too large",      "not an image",       "too many pixels",
                                            "network",        "external reference", "too many scans"};
        return QString::fromLatin1(kinds[int(e.kind())]);
    }
}

// Two loads of one URL begun together.
QCoro::Task<QList<QImage>> loadTwice(ImageLoader *loader, QUrl url) {
    auto first = loader->load(url);
    auto second = loader->load(url);
    QList<QImage> images;
    images.append(co_await first);
    images.append(co_await second);
    co_return images;
}

} // namespace

class ImageLoaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Emulator::Server> server;

    QUrl image(const QString &name) const { return Emulator::LogoImages::url(server->origin(), name); }
    void put(const QString &name, Emulator::ImageFile file) {
        server->updateKnobs([&](Emulator::Knobs &knobs) { knobs.images.insert(name, file); });
    }

private slots:
    void init() {
        // Each test starts without images kept on disk by the one before.
        QVERIFY(QDir(ImageDiskCache::defaultFolder()).removeRecursively());
        server = std::make_unique<Emulator::Server>();
        QVERIFY(server->isListening());
        put(u"wide.png"_qs, {encoded({800, 400}, "PNG"), "image/png", {}});
        put(u"photo.jpg"_qs, {encoded({64, 32}, "JPEG"), "image/jpeg", {}});
        // Qt writes libjpeg's progressive script of ten scans.
        put(u"progressive.jpg"_qs, {encoded({64, 32}, "JPEG", true), "image/jpeg", {}});
        put(u"scan-cap.jpg"_qs, {withEmptyScans({8, 8}, 90), "image/jpeg", {}});
        put(u"over-scan-cap.jpg"_qs, {withEmptyScans({8, 8}, 91), "image/jpeg", {}});
        put(u"many-scans.jpg"_qs, {withEmptyScans({8, 8}, 10'000), "image/jpeg", {}});
        put(u"scans-in-filler.jpg"_qs,
            {withEmptyScans({8, 8}, 1'000, QByteArray::fromHex("00ff00ffd7ffff")), "image/jpeg", {}});
        put(u"pic.webp"_qs, {encoded({40, 20}, "WEBP"), "image/webp", {}});
        put(u"capitals.WEBP"_qs, {encoded({40, 20}, "WEBP"), "image/webp", {}});
        put(u"fake.png"_qs, {"plain words, not pixels", "image/png", {}});
        put(u"page.png"_qs, {encoded({10, 10}, "PNG"), "text/html", {}});
        put(u"vector.svg"_qs,
            {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", "image/svg+xml", {}});
        put(u"svg-as-png.png"_qs,
            {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", "image/png", {}});
        put(u"tall.png"_qs, {encoded({2000, 1000}, "PNG"), "image/png", {}});
        put(u"large.bmp"_qs, {encoded({300, 300}, "BMP"), "image/bmp", {}});
        put(u"frame.gif"_qs, {gifOnScreen(2, 2), "image/gif", {}});
        put(u"wide-screen.gif"_qs, {gifOnScreen(3000, 200), "image/gif", {}});
        put(u"huge-screen.gif"_qs, {gifOnScreen(65'282, 192), "image/gif", {}});
        put(u"same-origin"_qs, {{}, {}, image(u"wide.png"_qs)});
        put(u"to-other-http"_qs, {{}, {}, QUrl(u"http://localhost:9/images/wide.png"_qs)});
        put(u"to-file"_qs, {{}, {}, QUrl(u"file:///etc/hosts"_qs)});
    }
    void cleanup() { server.reset(); }

    void outcomes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("png") << "wide.png"
                             << "800x400";
        QTest::newRow("jpeg") << "photo.jpg"
                              << "64x32";
        QTest::newRow("progressive jpeg") << "progressive.jpg"
                                          << "64x32";
        // Each scan is a pass of the decoder over the whole image: the scans are counted before it
        // starts.
        QTest::newRow("jpeg at the scan cap") << "scan-cap.jpg"
                                              << "8x8";
        QTest::newRow("jpeg over the scan cap") << "over-scan-cap.jpg"
                                                << "too many scans";
        QTest::newRow("jpeg of many empty scans") << "many-scans.jpg"
                                                  << "too many scans";
        QTest::newRow("scans behind stuffed bytes and restarts") << "scans-in-filler.jpg"
                                                                 << "too many scans";
        QTest::newRow("webp") << "pic.webp"
                              << "40x20";
        QTest::newRow("webp in capitals") << "capitals.WEBP"
                                          << "40x20";
        QTest::newRow("404") << "missing.png"
                             << "status";
        QTest::newRow("bytes that are no image") << "fake.png"
                                                 << "not an image";
        QTest::newRow("wrong content type") << "page.png"
                                            << "not an image";
        QTest::newRow("svg") << "vector.svg"
                             << "not an image";
        QTest::newRow("svg claiming png") << "svg-as-png.png"
                                          << "not an image";
        QTest::newRow("huge dimensions") << "tall.png"
                                         << "too many pixels";
        QTest::newRow("gif") << "frame.gif"
                             << "2x2";
        // The frame is drawn on the whole logical screen, which Qt's reader does not report as the
        // image's size: the cap holds on the screen.
        QTest::newRow("gif on a larger screen") << "wide-screen.gif"
                                                << "3000x200";
        QTest::newRow("gif on a screen over the cap") << "huge-screen.gif"
                                                      << "too many pixels";
        QTest::newRow("over the byte cap") << "large.bmp"
                                           << "too large";
        QTest::newRow("redirect within the origin") << "same-origin"
                                                    << "800x400";
        QTest::newRow("redirect to another origin") << "to-other-http"
                                                    << "blocked redirect";
        // Qt itself refuses to follow a redirect out of the web, as a network failure.
        QTest::newRow("redirect to a file") << "to-file"
                                            << "network";
    }
    void outcomes() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        ImageLoader loader({.maxBytes = 200'000, .maxPixels = 1'000'000});
        QCOMPARE(outcome(loader, image(name)), expected);
        // No request of an image carries the session's cookie or token.
        for (const auto &request : server->requests(u"image"_qs)) {
            QVERIFY(request.header("Cookie").isEmpty());
            QVERIFY(request.header("Authorization").isEmpty());
        }
    }

    // Schemes other than the web's fail at once, without any request.
    void blockedSchemes_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/hosts";
        QTest::newRow("qrc") << "qrc:/TVKMarkdown/MarkdownView.qml";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
        QTest::newRow("no host") << "https:///a.png";
    }
    void blockedSchemes() {
        QFETCH(QString, url);
        ImageLoader loader;
        QCOMPARE(outcome(loader, QUrl(url)), u"blocked scheme"_qs);
        QCOMPARE(server->requests().size(), 0);
    }

    // Loads of one URL share one request, later ones come from the cache until it is cleared; a
    // failed load is tried again by the next.
    void oneRequestPerUrl() {
        ImageLoader loader;
        const QList<QImage> images = TestSupport::awaitTask(loadTwice(&loader, image(u"wide.png"_qs)));
        QCOMPARE(images.at(0).size(), QSize(800, 400));
        QCOMPARE(images.at(1).size(), QSize(800, 400));
        QCOMPARE(outcome(loader, image(u"wide.png"_qs)), u"800x400"_qs);
        QCOMPARE(server->requests(u"image"_qs).size(), 1);

        loader.clear();
        QCOMPARE(loader.cachedCount(), 0);
        QCOMPARE(outcome(loader, image(u"wide.png"_qs)), u"800x400"_qs);
        QCOMPARE(server->requests(u"image"_qs).size(), 2);

        QCOMPARE(outcome(loader, image(u"later.png"_qs)), u"status"_qs);
        put(u"later.png"_qs, {encoded({5, 5}, "PNG"), "image/png", {}});
        QCOMPARE(outcome(loader, image(u"later.png"_qs)), u"5x5"_qs);
    }

    // An image refused for what decoding it would cost is refused again when shown again, without a
    // request; after clear() the host is asked again.
    void refusalsForCostAreKept() {
        ImageLoader loader({.maxPixels = 1'000'000});
        for (const auto &[name, refusal] : {std::pair{u"many-scans.jpg"_qs, u"too many scans"_qs},
                                            std::pair{u"tall.png"_qs, u"too many pixels"_qs}}) {
            QCOMPARE(outcome(loader, image(name)), refusal);
            QCOMPARE(outcome(loader, image(name)), refusal);
            QCOMPARE(server->requests(u"image"_qs).size(), 1);
            loader.clear();
            QCOMPARE(outcome(loader, image(name)), refusal);
            QCOMPARE(server->requests(u"image"_qs).size(), 2);
            server->clearRequests();
        }
    }

    // Images decode on threads of their own: with every thread of the shared pool busy, pictures
    // and logos still load, so no image can keep the shared pool from its work either.
    void decodesApartFromTheSharedPool() {
        put(u"logo.svg"_qs,
            {"<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", "image/svg+xml", {}});
        QThreadPool *shared = QThreadPool::globalInstance();
        const int threads = shared->maxThreadCount();
        shared->setMaxThreadCount(1);
        QSemaphore gate;
        shared->start([&gate] { gate.acquire(); });
        const auto release = qScopeGuard([&] {
            gate.release();
            shared->waitForDone();
            shared->setMaxThreadCount(threads);
        });
        ImageLoader loader;
        QCOMPARE(outcome(loader, image(u"photo.jpg"_qs)), u"64x32"_qs);
        const QImage logo = TestSupport::awaitTask(loader.loadLogo(image(u"logo.svg"_qs), {16, 16}, 1));
        QCOMPARE(logo.size(), QSize(16, 16));
    }

    // A load writes the image to disk under a name of ours, and a loader started later (the next run
    // of the app) takes it from there without a request; clear() empties memory and disk, so the next
    // load asks the host again.
    void diskCache() {
        const QUrl url = image(u"wide.png"_qs);
        {
            ImageLoader first;
            QCOMPARE(outcome(first, url), u"800x400"_qs);
        }
        TestSupport::drainEvents();
        const QDir folder(ImageDiskCache::defaultFolder());
        QVERIFY(folder.absolutePath().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        const QStringList files = folder.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression(u"^[0-9a-f]{64}$"_qs).match(files.first()).hasMatch(),
                 qPrintable(files.first()));

        ImageLoader later;
        QCOMPARE(outcome(later, url), u"800x400"_qs);
        QCOMPARE(server->requests(u"image"_qs).size(), 1);

        later.clear();
        TestSupport::drainEvents();
        QCOMPARE(later.cachedCount(), 0);
        QVERIFY(folder.entryList(QDir::Files).isEmpty());
        QCOMPARE(outcome(later, url), u"800x400"_qs);
        QCOMPARE(server->requests(u"image"_qs).size(), 2);
    }

    // Over its cap the disk cache drops the least recently used image.
    void diskCacheIsBounded() {
        const QTemporaryDir dir;
        const qint64 oneImage = encoded({800, 400}, "PNG").size();
        ImageLoader loader({.diskCacheBytes = oneImage + oneImage / 2}, dir.path());
        QCOMPARE(outcome(loader, image(u"wide.png"_qs)), u"800x400"_qs);
        TestSupport::drainEvents();
        const QStringList first = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(first.size(), 1);
        QFile old(dir.filePath(first.first()));
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                QFileDevice::FileModificationTime));
        old.close();

        put(u"other.png"_qs, {encoded({800, 400}, "PNG"), "image/png", {}});
        QCOMPARE(outcome(loader, image(u"other.png"_qs)), u"800x400"_qs);
        TestSupport::drainEvents();
        const QStringList kept = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(kept.first() != first.first());
    }

    // A memory warning empties the memory cache; the disk keeps the image, so it loads again
    // without a request.
    void memoryWarning() {
        Platform::MemoryPressure pressure;
        ImageLoader loader(ImageLoader::Limits{}, ImageDiskCache::defaultFolder(), pressure.warnings());
        QCOMPARE(outcome(loader, image(u"wide.png"_qs)), u"800x400"_qs);
        TestSupport::drainEvents();
        QCOMPARE(loader.cachedCount(), 1);
        pressure.warn();
        QTRY_COMPARE_WITH_TIMEOUT(loader.cachedCount(), 0, TestSupport::eventWaitMs);
        QCOMPARE(outcome(loader, image(u"wide.png"_qs)), u"800x400"_qs);
        QCOMPARE(server->requests(u"image"_qs).size(), 1);
    }

    // A host that does not answer in time fails the load. Its answer would come only after the test,
    // so that however slowly the machine runs, the loader's own time-out ends the load.
    void slowHost() {
        server->setFault(u"image"_qs, {.delayMs = 600'000});
        ImageLoader loader({.timeout = std::chrono::milliseconds(300)});
        QCOMPARE(outcome(loader, image(u"wide.png"_qs)), u"network"_qs);
    }
};

VANTREL_GUI_TEST_CLASS(ImageLoaderTest)
#include "ImageLoaderTest.moc"
