// Images that cost far more to decode than their bytes suggest: a progressive JPEG of 4000 x 4000
// pixels followed by 100,000 scan headers of ten bytes each (1 MB), each a pass of the decoder over
// the whole image. Reports the time the loader's decode takes to be done with it, how long a job
// given to the shared pool waits while two such images load from the emulator's image host (the
// shared pool held to two threads, as on a 2-core machine), and what a JPEG at the loader's scan cap
// costs at the largest size that decodes, next to the same image with the scans encoders write.
#include "BenchMain.h"
#include "Emulator/LogoImages.h"
#include "Emulator/Server.h"
#include "Platform/Async/Worker.h"
#include "TVKMarkdown/Views/ImageLoader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <functional>

namespace {

using TVKMarkdown::ImageLoader;
using TVKMarkdown::ImageLoadError;

// Qt writes libjpeg's progressive script: ten scans.
QByteArray progressiveJpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// bytes with count more scans before the image's end: headers of the first DC scan of one
// component, without data.
QByteArray withEmptyScans(QByteArray bytes, int count) {
    bytes.insert(bytes.size() - 2, QByteArray::fromHex("ffda0008010100000001").repeated(count));
    return bytes;
}

const QByteArray &manyScans() {
    static const QByteArray bytes = withEmptyScans(progressiveJpeg({4000, 4000}), 100'000);
    return bytes;
}

void runUntil(const std::function<bool()> &done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

QCoro::Task<void> loadToEnd(ImageLoader *loader, QUrl url, int *ended) {
    try {
        co_await loader->load(std::move(url));
    } catch (const ImageLoadError &) {
    }
    ++*ended;
}

QCoro::Task<void> sharedPoolJob(bool *ran) {
    auto nothing = [] { return 0; };
    co_await Platform::onWorker(std::move(nothing));
    *ran = true;
}

void refuseManyScans(benchmark::State &state) {
    const QByteArray &bytes = manyScans();
    bool refused = false;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(ImageLoader::decode(bytes, ImageLoader::Limits{}.maxPixels));
            refused = false;
        } catch (const ImageLoadError &e) {
            refused = e.kind() == ImageLoadError::Kind::TooManyScans;
        }
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["refused"] = refused;
}
BENCHMARK(refuseManyScans)->Unit(benchmark::kMillisecond)->UseRealTime();

void sharedPoolWhileImagesLoad(benchmark::State &state) {
    QThreadPool *shared = QThreadPool::globalInstance();
    const int threads = shared->maxThreadCount();
    shared->setMaxThreadCount(2);
    Emulator::Server server;
    const QStringList names{QStringLiteral("first.jpg"), QStringLiteral("second.jpg")};
    server.updateKnobs([&names](Emulator::Knobs &knobs) {
        for (const QString &name : names)
            knobs.images.insert(name, {manyScans(), "image/jpeg", {}});
    });
    double waitMs = 0, loadsMs = 0;
    for (auto _ : state) {
        QTemporaryDir disk;
        ImageLoader loader(ImageLoader::Limits{}, disk.path());
        server.clearRequests();
        QElapsedTimer loads;
        loads.start();
        int ended = 0;
        std::vector<QCoro::Task<void>> running;
        for (const QString &name : names)
            running.push_back(loadToEnd(&loader, Emulator::LogoImages::url(server.origin(), name), &ended));
        // Both bodies asked for, then time for them to come and reach the decoder.
        runUntil([&] { return server.requests(QStringLiteral("image")).size() == names.size(); });
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return ended == names.size() || settle.elapsed() > 200; });
        QElapsedTimer wait;
        wait.start();
        bool ran = false;
        auto job = sharedPoolJob(&ran);
        runUntil([&] { return ran; });
        waitMs += double(wait.nsecsElapsed()) / 1e6;
        runUntil([&] { return ended == names.size(); });
        loadsMs += double(loads.nsecsElapsed()) / 1e6;
    }
    shared->setMaxThreadCount(threads);
    state.counters["sharedJobWaitMs"] = waitMs / double(state.iterations());
    state.counters["loadsMs"] = loadsMs / double(state.iterations());
}
BENCHMARK(sharedPoolWhileImagesLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The largest JPEG that decodes (Qt's reader allocates at most 128 MiB, 4 bytes a pixel) with its ten
// scans, and with 90 more: the most the loader lets a JPEG cost.
void scanCapAtLargestImage(benchmark::State &state) {
    const QByteArray bytes = withEmptyScans(progressiveJpeg({5600, 5600}), int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageLoader::decode(bytes, ImageLoader::Limits{}.maxPixels));
}
BENCHMARK(scanCapAtLargestImage)
    ->ArgName("extraScans")
    ->Arg(0)
    ->Arg(90)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

VANTREL_BENCH_GROUP(image_decode)(int argc, char **argv) {
    return Bench::runBenchmarks<QGuiApplication>(argc, argv);
}
