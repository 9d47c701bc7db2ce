// Frames while a reply streams into a conversation's page: the real messages view (rows, Markdown,
// composer) at 390 x 844, offscreen with the software scene graph, over a real coordinator holding
// 500 earlier messages of realistic Markdown. The reply (32, 128 or 512 KB from the benchmark
// corpus) is queued on the in-process emulator and its event stream recorded once through the real
// transport; the recording is then decoded by the real reader and applied by the real coordinator at
// 30 events per second of a simulated clock, with a frame at every 60 Hz tick. QML animations follow
// a driver advanced 16.7 ms per slot. Each slot delivers its event, runs the animations and renders
// the window (polish, sync, render); the slot's GUI-thread CPU time is measured without sleeping,
// and the Markdown compile the slot started is waited for outside the measured time.
//
// Two pages: messageListFrames, the messages view alone, and mainScreenFrames, the whole main screen (top
// bar, banner, conversation area) over the app's services on an in-process emulator, the coordinator's
// conversation its current one. lettersReplyFrames/<reply KB>/<shape> streams a reply of letters and digits
// (1 or 100 KB) into the messages view alone, as ten-letter words (0) or one unbroken run (1, as a base64
// string): its slot_max_ms is the worst frame while a paragraph without break opportunities grows.
// <page>/<reply KB> (1 KB: the smoke run of the test build): slot p50 / p99 / max, slots over 16 ms, the p99
// of the stream's last quarter over that of its first (the streaming stays incremental when near 1), the most
// content updates of the reply's Markdown view in one frame, row items made while the reply streams (once the
// prompt's and the reply's rows are in; a row the list re-binds from its reuse pool is not made), and the
// frames where the lock did not hold within 1 px (last-item-top: the reply's top at the visible area's top;
// bottom: the end at the visible area's end). The software rasteriser makes the 16 ms threshold indicative
// only. Each slot over 16 ms is printed with the phases it spent its time in, whether an event came in it,
// and the reply's Markdown updates in it.
//
// messageListGarbage and mainScreenGarbage replay the same pages with the QML engine's collection
// statistics on (their slot times are not the figures): the collections the engine ran while the reply
// streamed (in all and per 1,000 slots), the script heap's kilobytes allocated per slot, and the most
// objects one collection marked. None depends on the machine's load; garbage made per event or per
// frame shows as allocated kilobytes per slot, and the collections it brings grow with the reply
// when each marks more. Each prints the slots the collections ran in, to lay beside its slow slots.
#include "BenchMain.h"
#include "CoordinatorBenchServices.h"
#include "FramePhases.h"
#include "MarkdownCorpus.h"
#include "ScriptCollections.h"

#include "API/RequestMaker.h"
#include "Emulator/Server.h"
#include "Platform/Async/PendingWork.h"
#include "Platform/Async/Wakeup.h"
#include "Support/Await.h"
#include "Support/EmulatorMainScreen.h"
#include "Support/FakeConversationMessages.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/MessageList/MessageListScroller.h"

#include <QAbstractAnimation>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr qint64 slotNanoseconds = 16'666'667;
// The most events of one reply: a larger reply comes in larger events.
constexpr qsizetype maxEvents = 512;

// A quantile of nanoseconds, in milliseconds.
double quantileMs(const QList<qint64> &values, double p) {
    return Bench::quantile(values, p) / 1e6;
}

// The emulator's event stream of one reply of the corpus, as the real transport receives it, cut
// into its events.
QList<QByteArray> recordReply(const QString &reply) {
    Emulator::Server server;
    server.updateKnobs([&](Emulator::Knobs &knobs) {
        knobs.stream.chunkChars = int(std::max<qsizetype>(24, reply.size() / maxEvents + 1));
    });
    server.queueReply(reply);
    auto manager = API::makeNetworkAccessManager();
    API::StreamOpener opener(manager);
    API::Request request;
    request.url = QUrl(server.backendBaseUrl().toString() + QStringLiteral("/conversation"));
    request.method = QByteArrayLiteral("POST");
    request.headers = {{"Authorization", "Bearer " + server.signIn().accessToken.toUtf8()},
                       {"Content-Type", "application/json"},
                       {"TVK-Client-Type", "desktop"},
                       {"TVK-Device-Id", "DEVICE-1"},
                       {"Accept", "text/event-stream"}};
    const QJsonObject prompt{{"id", "prompt-1"},
                             {"author", QJsonObject{{"role", "user"}}},
                             {"content", QJsonObject{{"content_type", "text"},
                                                     {"parts", QJsonArray{"Tell me about lighthouses."}}}}};
    request.body = QJsonDocument(QJsonObject{{"action", "next"},
                                             {"messages", QJsonArray{prompt}},
                                             {"parent_message_id", "root-1"},
                                             {"model", "qrm-3.5"},
                                             {"history_and_training_disabled", false}})
                       .toJson(QJsonDocument::Compact);
    const QByteArray body = TestSupport::awaitTask([&]() -> QCoro::Task<QByteArray> {
        API::StreamedResponse response = co_await opener.open(request);
        QByteArray all;
        while (response.body)
            if (const std::optional<QByteArray> bytes = co_await response.body->read())
                all += *bytes;
            else
                break;
        co_return all;
    }());
    QList<QByteArray> events;
    for (const QByteArray &event : body.split('\n'))
        if (!event.isEmpty())
            events.append(event + "\n\n");
    return events;
}

// Hands the recorded events to the client one at a time, each once the frame loop releases it.
class RecordedStreams final : public API::StreamOpenerType {
public:
    QList<QByteArray> events;
    qsizetype released = 0;
    std::shared_ptr<Platform::Wakeup> waiting;

    void release() {
        ++released;
        if (auto wakeup = std::exchange(waiting, nullptr))
            wakeup->wake();
    }
    bool finished() const { return released >= events.size(); }

    QCoro::Task<API::StreamedResponse> open(API::Request, std::stop_token) override {
        co_return API::StreamedResponse{
            200, {{"Content-Type", "text/event-stream"}}, std::make_unique<Body>(this)};
    }

private:
    class Body final : public API::ResponseBodyStream {
    public:
        explicit Body(RecordedStreams *streams)
            : streams_(streams) {}
        QCoro::Task<std::optional<QByteArray>> read(std::stop_token stop) override {
            while (next_ < streams_->events.size() && next_ >= streams_->released) {
                streams_->waiting = Platform::Wakeup::make();
                co_await streams_->waiting->wait(stop);
            }
            if (next_ >= streams_->events.size())
                co_return std::nullopt;
            co_return streams_->events.at(next_++);
        }

    private:
        RecordedStreams *streams_;
        qsizetype next_ = 0;
    };
};

// Advances QML animations by exactly one 60 Hz slot per step.
class SlotAnimationDriver final : public QAnimationDriver {
public:
    using QAnimationDriver::QAnimationDriver;
    void step() {
        elapsed_ += slotNanoseconds;
        advance();
    }
    qint64 elapsed() const override { return elapsed_ / 1'000'000; }

private:
    qint64 elapsed_ = 0;
};

SlotAnimationDriver *driver = nullptr;

// The most content updates the reply's Markdown view got for one message in one frame: those since
// the previous frame's polish, counted when the window synchronises a frame (on the GUI thread with
// the software scene graph).
class UpdateCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;
    int most = 0;
    int total = 0; // of every message, in the whole run

public slots:
    void hit() {
        ++count;
        ++total;
    }
    // A row re-bound to another message feeds it at once: that message's updates count anew.
    void anotherMessage() { count = 0; }
    void frame() {
        most = std::max(most, count);
        count = 0;
    }
};

// A page that holds the messages view: its QML component and the initial properties that set it up
// over the coordinator's conversation (owning what they made through `keep`, which goes after the
// page).
struct Page {
    QUrl url;
    std::function<QVariantMap(const std::shared_ptr<Tarvik::ConversationCoordinator> &,
                              std::vector<std::shared_ptr<void>> &keep)>
        setUp;
};

// One conversation's messages view alone, with quiet services.
Page messagesView() {
    return {QUrl(QStringLiteral("qrc:/Vantrel/MessagesView.qml")),
            [](const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator,
               std::vector<std::shared_ptr<void>> &keep) {
                auto services = std::make_shared<TestSupport::FakeConversationMessages>();
                auto messages = std::make_shared<Vantrel::ConversationMessages>(
                    services->dependencies(), Vantrel::MessagesConversation::of(coordinator));
                keep.push_back(services);
                keep.push_back(messages);
                return QVariantMap{{QStringLiteral("messages"), QVariant::fromValue(messages.get())}};
            }};
}

// The whole main screen (top bar, banner, conversation area) over the app's services on an
// in-process emulator, the coordinator's conversation its current one.
Page mainScreen() {
    return {QUrl(QStringLiteral("qrc:/Vantrel/ConversationRootView.qml")),
            [](const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator,
               std::vector<std::shared_ptr<void>> &keep) {
                auto app = std::make_shared<TestSupport::EmulatorMainScreen>();
                std::shared_ptr<Vantrel::ConversationRootViewModel> screen = app->screen(false, coordinator);
                // The screen's model goes before the services it stands on.
                keep.push_back(screen);
                keep.push_back(app);
                return QVariantMap{{QStringLiteral("viewModel"), QVariant::fromValue(screen.get())}};
            }};
}

// The messages view inside a page, once the page has made it.
QQuickItem *messagesViewIn(QQuickItem *page) {
    if (page->property("scroller").isValid())
        return page;
    auto *list = page->findChild<QQuickItem *>(QStringLiteral("messageList"));
    return list ? list->parentItem() : nullptr;
}

QQuickItem *itemAt(QQuickItem *list, int index) {
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// The items the list has made: those it shows and those in its reuse pool, which stay children of
// its content item. An item new among them is a delegate made.
QSet<QQuickItem *> itemsMadeBy(QQuickItem *list) {
    auto *content = list->property("contentItem").value<QQuickItem *>();
    const QList<QQuickItem *> children = content ? content->childItems() : QList<QQuickItem *>();
    return QSet<QQuickItem *>(children.cbegin(), children.cend());
}

void messageListFrames(benchmark::State &state, const char *name, const Page &page, bool countGarbage,
                       bool letters) {
    const auto streams = std::make_shared<RecordedStreams>();
    const qsizetype bytes = state.range(0) * 1024;
    streams->events = recordReply(letters ? MarkdownCorpus::lettersAndDigits(bytes, state.range(1) == 1)
                                          : MarkdownCorpus::mixed(bytes));
    const CoordinatorBench::Services services(streams);
    for (auto _ : state) {
        // Before the page's engine, which writes statistics only if they were asked for when it was made.
        std::optional<Bench::ScriptCollections> collections;
        if (countGarbage)
            collections.emplace();
        streams->released = 0;
        auto coordinator = services.coordinator(500);
        std::vector<std::shared_ptr<void>> keep;
        QQuickView window;
        window.setResizeMode(QQuickView::SizeRootObjectToView);
        window.resize(390, 844);
        QQmlComponent component(window.engine(), page.url);
        auto *root =
            qobject_cast<QQuickItem *>(component.createWithInitialProperties(page.setUp(coordinator, keep)));
        if (!root) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        window.setContent(page.url, &component, root);
        window.show();
        // Warm-up: the earlier messages laid out and pinned.
        QQuickItem *view = nullptr;
        for (int i = 0; i < 30 || (!view && i < 300); ++i) {
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(window.grabWindow());
            view = messagesViewIn(root);
        }
        if (!view) {
            state.SkipWithError("the page showed no messages view");
            return;
        }
        auto *list = view->property("list").value<QQuickItem *>();
        auto *scroller = view->property("scroller").value<Vantrel::MessageListScroller *>();
        // The items once the submit has added the prompt's and the reply's rows: any other item
        // after that was made while the reply streamed.
        const int warmCount = list->property("count").toInt();
        std::optional<QSet<QQuickItem *>> streamRows;
        QSet<QQuickItem *> made;

        if (collections)
            collections->start(window.engine());
        CoordinatorBench::Run run;
        auto task = CoordinatorBench::submitAndQuit(coordinator, &run);
        QList<qint64> frameTimes;
        QList<Bench::SlotPhases> phases;
        QList<int> slotUpdates; // the reply's Markdown updates in each slot
        Bench::PhaseClock clock(window);
        int lockMisses = 0;
        UpdateCounter updates;
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &updates, &UpdateCounter::frame,
                         Qt::DirectConnection);
        QMetaObject::Connection counting;
        QMetaObject::Connection renaming;
        QQuickItem *replyRow = nullptr;
        bool replyShown = false;
        for (int slot = 0; !run.done || slot % 2 == 1; ++slot) {
            const bool event = slot % 2 == 0 && !streams->finished();
            const int updatesBefore = updates.total;
            if (collections)
                collections->step = slot;
            qint64 slotTime = 0;
            phases.append(clock.slot(
                window, event,
                [&] {
                    if (event)
                        streams->release();
                    QCoreApplication::processEvents();
                    driver->step();
                },
                slotTime));
            frameTimes.append(slotTime);
            slotUpdates.append(updates.total - updatesBefore);

            // Outside the measured time: the compile the slot started, then the frame's checks.
            const int count = list->property("count").toInt();
            QQuickItem *last = itemAt(list, count - 1);
            auto *markdown = last ? last->property("markdownView").value<QQuickItem *>() : nullptr;
            auto *viewModel = markdown
                                  ? markdown->property("viewModel").value<TVKMarkdown::MarkdownViewModel *>()
                                  : nullptr;
            if (last != replyRow) {
                QObject::disconnect(counting);
                QObject::disconnect(renaming);
                replyRow = last;
                if (viewModel) {
                    counting = QObject::connect(viewModel, &TVKMarkdown::MarkdownViewModel::contentChanged,
                                                &updates, &UpdateCounter::hit);
                    renaming =
                        QObject::connect(last, SIGNAL(messageIdChanged()), &updates, SLOT(anotherMessage()));
                }
            }
            replyShown = replyShown || (viewModel && !viewModel->text().isEmpty());
            for (int wait = 0; viewModel && !viewModel->isSettled() && wait < 2000; ++wait) {
                QThread::usleep(100);
                QCoreApplication::processEvents();
            }
            if (!streamRows && count >= warmCount + 2 && last)
                streamRows = itemsMadeBy(list);
            for (QQuickItem *row : streamRows ? itemsMadeBy(list) : QSet<QQuickItem *>())
                if (!streamRows->contains(row))
                    made.insert(row);
            if (replyRow && scroller && !scroller->isAnimating()) {
                const double top = replyRow->y() - list->property("contentY").toDouble() -
                                   list->property("topMargin").toDouble();
                const QString lock = scroller->lockName();
                if ((lock == QStringLiteral("lastItemTop") && replyRow->height() > list->height() &&
                     std::abs(top) > 1) ||
                    (lock == QStringLiteral("bottom") && std::abs(scroller->distanceToBottom()) > 1))
                    ++lockMisses;
            }
        }
        if (collections)
            collections->stop(window.engine());
        if (!replyShown) {
            state.SkipWithError("the page showed no reply");
            return;
        }
        const QByteArray label = QByteArray(name) + ", " + QByteArray::number(state.range(0)) + " KB" +
                                 (letters ? (state.range(1) == 1 ? " unbroken" : " words") : "");
        for (qsizetype i = 0; i < frameTimes.size(); ++i)
            if (frameTimes.at(i) > 16'000'000)
                Bench::printSlowSlot(
                    label.constData(), i, frameTimes.size(), frameTimes.at(i), phases.at(i),
                    QByteArray(", " + QByteArray::number(slotUpdates.at(i)) + " Markdown updates")
                        .constData());
        if (collections) {
            QByteArray steps;
            for (int step : collections->collectionSteps)
                steps += ' ' + QByteArray::number(step);
            std::printf("%s: collections in slots%s\n", label.constData(),
                        steps.isEmpty() ? " (none)" : steps.constData());
        }
        const qsizetype quarter = std::max<qsizetype>(1, frameTimes.size() / 4);
        const double firstP99 = quantileMs(frameTimes.first(quarter), 0.99);
        const double lastP99 = quantileMs(frameTimes.last(quarter), 0.99);
        state.counters["slots"] = double(frameTimes.size());
        state.counters["slot_p50_ms"] = quantileMs(frameTimes, 0.5);
        state.counters["slot_p99_ms"] = quantileMs(frameTimes, 0.99);
        state.counters["slot_max_ms"] = quantileMs(frameTimes, 1.0);
        state.counters["slots_over_16ms"] = double(
            std::count_if(frameTimes.begin(), frameTimes.end(), [](qint64 s) { return s > 16'000'000; }));
        state.counters["last_over_first_quarter_p99"] = firstP99 > 0 ? lastP99 / firstP99 : 0;
        state.counters["most_markdown_updates_per_frame"] = updates.most;
        state.counters["delegates_made_in_stream"] = double(made.size());
        state.counters["lock_misses"] = lockMisses;
        if (collections) {
            state.counters["script_collections"] = collections->collections;
            state.counters["script_collections_per_1000_slots"] =
                1000.0 * collections->collections / double(frameTimes.size());
            state.counters["script_kb_allocated_per_slot"] =
                double(collections->allocatedBytes) / 1024 / double(frameTimes.size());
            state.counters["script_most_marked_objects"] = double(collections->mostMarkedObjects);
        }
    }
}

} // namespace

VANTREL_BENCH_GROUP(message_list_frame)(int argc, char **argv) {
    struct Case {
        const char *name;
        Page page;
        bool countGarbage;
        bool letters;
        std::vector<std::vector<int64_t>> args;
    };
    const std::vector<std::vector<int64_t>> sizes{{1, 32, 128, 512}};
    for (const auto &[name, page, countGarbage, letters, args] :
         {Case{"messageListFrames", messagesView(), false, false, sizes},
          Case{"mainScreenFrames", mainScreen(), false, false, sizes},
          Case{"messageListGarbage", messagesView(), true, false, sizes},
          Case{"mainScreenGarbage", mainScreen(), true, false, sizes},
          Case{"lettersReplyFrames", messagesView(), false, true, {{1, 100}, {0, 1}}}})
        benchmark::RegisterBenchmark(name,
                                     [name, page, countGarbage, letters](benchmark::State &state) {
                                         messageListFrames(state, name, page, countGarbage, letters);
                                     })
            ->ArgsProduct(args)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return Bench::runBenchmarks<QGuiApplication>(
        argc, argv,
        [] {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
            driver = new SlotAnimationDriver(QCoreApplication::instance());
            driver->install();
        },
        [] {
            // The waits the pages cancelled when they went (a new-chat hint's second) end, and the
            // highlighter's engine, which lives for the process, ends while the application still does.
            Platform::finishPendingWork();
            TVKMarkdown::endSharedCodeHighlighter();
        });
}

#include "MessageListFrameBench.moc"
