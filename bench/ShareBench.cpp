// Sharing a reply as an image and selecting its text, as the GUI thread sees them.
// shareRender/N: a share screen over a slice of N messages in an offscreen window; from the Share tap
// until the share dialog shows, the GUI thread renders a fresh card into an image while encoding the
// PNG and writing the file run on a worker. Reported: the whole share's wall time, the GUI thread's
// longest single block (one turn of the event loop), the blocks over 16 ms per share, and the longest
// frame (sync and render, where the grab renders the card) among them; and, before the first share, the
// time until the picture's content is laid out ahead and the longest block of that opening.
// selectTextDocument/KB: the select-text sheet's text for a Markdown message of KB kilobytes, compiled
// again, flattened and written into a document.
// selectTextSheetOpen/<shape>/<KB>: the select-text sheet opening over a reply of letters and digits
// of KB kilobytes, as words or as one unbroken run.
#include "BenchMain.h"
#include "MarkdownCorpus.h"

#include "Platform/Reactive/Published.h"
#include "Vantrel/UI/Share/SelectTextSheetModel.h"
#include "Vantrel/UI/Share/SelectableText.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Tarvik::Message;

QString replyText(int kilobytes) {
    const QString paragraph =
        QStringLiteral("A paragraph of the reply with **bold** and *italic* words, `inline code` and a "
                       "[link](https://example.com).\n\n"
                       "| Step | What |\n|---|---|\n| 1 | Measure |\n| 2 | Compare |\n\n"
                       "```python\nfor step in range(3):\n    print(step)\n```\n\n");
    QString text;
    while (text.size() < kilobytes * 1024)
        text += paragraph;
    return text;
}

// A prompt, then a reply of n - 1 messages in one group.
Tarvik::MessageList slice(int n) {
    QList<Message> messages{Message("u1", "c", "g-u", Message::Role::user,
                                    Message::Markdown{"Show me the plan."},
                                    Tarvik::Instant::fromUnixSeconds(1'685'966'400), true, false, false,
                                    false, Message::ModelType::qrm4)};
    for (int i = 1; i < n; ++i)
        messages.append(Message(QStringLiteral("a%1").arg(i), "c", "g-a", Message::Role::assistant,
                                Message::Markdown{replyText(1)},
                                Tarvik::Instant::fromUnixSeconds(1'685'966'400), true, false, false, false,
                                Message::ModelType::qrm4));
    return Tarvik::MessageList(messages);
}

void shareRender(benchmark::State &state) {
    const int n = int(state.range(0));
    QTemporaryDir folder;
    Platform::Published<Tarvik::MessageList> messages(slice(n));
    Platform::Published<std::optional<Tarvik::User>> user;
    Vantrel::ShareMessageViewModel model({user.publisher(),
                                          std::make_shared<Platform::SystemClock>(),
                                          {folder.filePath("share"), {}},
                                          Vantrel::ShareTargets([](const QUrl &) { return true; }),
                                          [](auto &) {}},
                                         messages.publisher(), "a1");
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(390, 844);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/ShareScreen.qml")));
    std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}})));
    if (!screen) {
        // The benchmark library keeps the pointer: the text must outlive this call.
        static std::string error;
        error = component.errorString().toStdString();
        state.SkipWithError(error.c_str());
        return;
    }
    screen->setParentItem(window.contentItem());
    screen->setSize(window.size());

    // The GUI thread's blocks (turns of the event loop) while waiting for done.
    struct Blocks {
        double longest = 0;
        int over16 = 0;
    };
    const auto runUntil = [](const std::function<bool()> &done, Blocks &blocks) {
        while (!done()) {
            QElapsedTimer block;
            block.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            const double ms = double(block.nsecsElapsed()) / 1e6;
            blocks.longest = std::max(blocks.longest, ms);
            blocks.over16 += ms > 16;
        }
    };
    // A frame: the scene's sync and render, with a grab's render of its item, until the swap.
    QElapsedTimer frame;
    double longestFrame = 0;
    QObject::connect(
        &window, &QQuickWindow::afterAnimating, &window, [&] { frame.start(); }, Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] { longestFrame = std::max(longestFrame, double(frame.nsecsElapsed()) / 1e6); },
        Qt::DirectConnection);

    // Opening: the card's layout, then the picture's content prepared in steps.
    QElapsedTimer opening;
    opening.start();
    window.show();
    auto *shot = screen->property("shot").value<QQuickItem *>();
    auto *preview = shot ? shot->property("preview").value<QQuickItem *>() : nullptr;
    if (!preview) {
        state.SkipWithError("no picture content");
        return;
    }
    Blocks open;
    runUntil([&] { return preview->property("ready").toBool(); }, open);
    state.counters["open_ms"] = double(opening.nsecsElapsed()) / 1e6;
    state.counters["open_longest_block_ms"] = open.longest;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    Blocks share;
    double total = 0;
    int runs = 0;
    longestFrame = 0;
    for (auto _ : state) {
        QElapsedTimer whole;
        whole.start();
        model.share();
        runUntil([&] { return model.sheet()->isShowing(); }, share);
        total += double(whole.nsecsElapsed()) / 1e6;
        ++runs;
        model.closeDialog();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    state.counters["share_ms"] = runs ? total / runs : 0;
    state.counters["gui_longest_block_ms"] = share.longest;
    state.counters["gui_blocks_over_16ms_per_share"] = runs ? double(share.over16) / runs : 0;
    state.counters["render_ms"] = longestFrame;
}
BENCHMARK(shareRender)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void selectTextDocument(benchmark::State &state) {
    const TVKMarkdown::MarkdownContent content{TVKMarkdown::MarkdownContent::Kind::Markdown,
                                               replyText(int(state.range(0)))};
    const Vantrel::SelectableTextLook look{Qt::black, 1.0, false, {}};
    for (auto _ : state) {
        QTextDocument document;
        Vantrel::fillDocument(document, Vantrel::selectableText(content, look));
        benchmark::DoNotOptimize(document.characterCount());
    }
}
BENCHMARK(selectTextDocument)->Arg(20)->Unit(benchmark::kMillisecond);

// Opens the select-text sheet over a reply of letters and digits in an offscreen window 390 px wide:
// the time from making the sheet to its first frame, its text laid out whole. <shape>/<KB>: 0
// ten-letter words, 1 one unbroken run of the same characters, which should cost at most half as
// much again as the words.
void selectTextSheetOpen(benchmark::State &state) {
    const bool unbroken = state.range(0) == 1;
    state.SetLabel(unbroken ? "unbroken" : "words");
    const TVKMarkdown::MarkdownContent content{
        TVKMarkdown::MarkdownContent::Kind::Markdown,
        MarkdownCorpus::lettersAndDigits(state.range(1) * 1024, unbroken)};
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vantrel/SelectTextSheet.qml")));
    for (auto _ : state) {
        Vantrel::SelectTextSheetModel model(Vantrel::SelectTextSheetModel::MessageSource{"m1", content});
        QQuickWindow window;
        window.resize(390, 844);
        window.show();
        QElapsedTimer opening;
        opening.start();
        std::unique_ptr<QQuickItem> sheet(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}})));
        if (!sheet) {
            state.SkipWithError(qPrintable(component.errorString()));
            break;
        }
        sheet->setParentItem(window.contentItem());
        sheet->setSize(window.size());
        benchmark::DoNotOptimize(window.grabWindow());
        state.counters["open_ms"] = double(opening.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(selectTextSheetOpen)
    ->ArgsProduct({{0, 1}, {100, 400}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

VANTREL_BENCH_GROUP(share)(int argc, char **argv) {
    return Bench::runBenchmarks<QGuiApplication>(
        argc, argv, [] { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); });
}
