// Plug-in logos as the store shows them: 200 entries from the emulator's image host, every other one
// a vector logo, loaded as the list scrolls down a screenful at a time and back up (from the cache).
// Reports the time to draw one vector logo at 52 px, each pass's time, the requests made and the GUI
// thread's longest block; and the same longest block while an oversized vector logo is refused. A
// block is one turn of the GUI thread's event loop: longestBlockCpuMs is its CPU time on that thread
// (what a frame waits for, whatever else the machine runs), longestTurnMs its wall time (a wait for
// events counts, up to 5 ms, so below that it says nothing).
#include "BenchMain.h"
#include "Emulator/LogoImages.h"
#include "Emulator/Server.h"
#include "FramePhases.h"
#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/VectorLogo.h"
#include "Vantrel/UI/MessageRows/RemoteIconView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int rowsOnScreen = 10;

// The GUI thread's longest turn so far, in ms.
struct LongestBlock {
    double wall = 0;
    double cpu = 0;

    void report(benchmark::State &state) const {
        state.counters["longestTurnMs"] = wall;
        state.counters["longestBlockCpuMs"] = cpu;
    }
};

// Runs the event loop until done, keeping its longest turn.
void runUntil(const std::function<bool()> &done, LongestBlock &longest) {
    while (!done()) {
        QElapsedTimer turn;
        turn.start();
        const qint64 cpuStart = Bench::threadCpuNanoseconds();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        longest.cpu = std::max(longest.cpu, double(Bench::threadCpuNanoseconds() - cpuStart) / 1e6);
        longest.wall = std::max(longest.wall, double(turn.nsecsElapsed()) / 1e6);
    }
}

QUrl logo(const Emulator::Server &server, int n) {
    return QUrl(server.origin().toString() +
                QStringLiteral("/images/generated-%1.%2").arg(n).arg(n % 2 ? u"svg" : u"png"));
}

bool settled(const std::vector<std::unique_ptr<Vantrel::RemoteIconView>> &rows) {
    return std::none_of(rows.cbegin(), rows.cend(), [](const auto &row) {
        return row->status() == Vantrel::RemoteIconView::Status::Loading;
    });
}

// Shows the rows of entries a screenful at a time, each screen until its logos are there.
double scroll(TVKMarkdown::ImageLoader &loader, const QList<QUrl> &entries, LongestBlock &longest) {
    QElapsedTimer pass;
    pass.start();
    for (qsizetype first = 0; first < entries.size(); first += rowsOnScreen) {
        std::vector<std::unique_ptr<Vantrel::RemoteIconView>> rows;
        for (qsizetype i = first; i < std::min(entries.size(), first + rowsOnScreen); ++i) {
            rows.push_back(std::make_unique<Vantrel::RemoteIconView>());
            rows.back()->setLoader(&loader);
            rows.back()->setLogoSize(52);
            rows.back()->setUrl(entries.at(i));
        }
        runUntil([&rows] { return settled(rows); }, longest);
    }
    return double(pass.nsecsElapsed()) / 1e6;
}

void rasteriseVectorLogo(benchmark::State &state) {
    const QByteArray bytes = Emulator::LogoImages::file(QStringLiteral("generated-1.svg"))->bytes;
    const qreal pixelRatio = qreal(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TVKMarkdown::VectorLogo::rasterise(bytes, QSize(52, 52), pixelRatio));
}
BENCHMARK(rasteriseVectorLogo)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void storeLogos(benchmark::State &state) {
    Emulator::Server server;
    QList<QUrl> entries;
    for (int n = 1; n <= state.range(0); ++n)
        entries << logo(server, n);
    QList<QUrl> upwards(entries.crbegin(), entries.crend());
    double down = 0, up = 0;
    LongestBlock longest;
    for (auto _ : state) {
        QTemporaryDir disk;
        TVKMarkdown::ImageLoader loader(TVKMarkdown::ImageLoader::Limits{}, disk.path());
        server.clearRequests();
        down += scroll(loader, entries, longest);
        up += scroll(loader, upwards, longest);
    }
    const double runs = double(state.iterations());
    state.counters["downMs"] = down / runs;
    state.counters["upMs"] = up / runs;
    state.counters["requests"] = double(server.requests(QStringLiteral("image")).size());
    longest.report(state);
}
BENCHMARK(storeLogos)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void oversizedVectorLogo(benchmark::State &state) {
    Emulator::Server server;
    const QUrl url(server.origin().toString() + QStringLiteral("/images/oversized.svg"));
    LongestBlock longest;
    for (auto _ : state) {
        QTemporaryDir disk;
        TVKMarkdown::ImageLoader loader(TVKMarkdown::ImageLoader::Limits{}, disk.path());
        Vantrel::RemoteIconView row;
        row.setLoader(&loader);
        row.setLogoSize(52);
        row.setUrl(url);
        runUntil([&row] { return row.status() != Vantrel::RemoteIconView::Status::Loading; }, longest);
        if (row.status() != Vantrel::RemoteIconView::Status::Failed)
            state.SkipWithError("the oversized logo was not refused");
    }
    longest.report(state);
}
BENCHMARK(oversizedVectorLogo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

VANTREL_BENCH_GROUP(plugin_logo)(int argc, char **argv) {
    return Bench::runBenchmarks<QGuiApplication>(argc, argv);
}
