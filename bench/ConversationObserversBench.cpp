// The per-event work of a conversation's observers while a reply streams: each event appends 16
// characters to the reply, and the typing haptics and the screen-reader announcements react to it.
// Rows per reply size (8, 32 and 128 KB): the two observers on the main thread over a window of 64
// events ending at that size, and the typing tap's own work once the common prefix is found (what
// stays when the compare is left out). Goal: the per-event cost at 128 KB within 4 times that at 8 KB.
#include "BenchMain.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Reactive/Published.h"
#include "Platform/Session/ScreenReader.h"
#include "Tarvik/Conversation.h"
#include "Vantrel/ConversationObservers/AnnouncementConversationObserver.h"
#include "Vantrel/ConversationObservers/HapticConversationObserver.h"
#include "Vantrel/ConversationObservers/TypingHaptics.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int charactersPerEvent = 16;
constexpr int eventsPerWindow = 64;

// Invented prose in short paragraphs, long enough for the largest reply.
QString replyText(qsizetype size) {
    static const QStringList sentences{
        QStringLiteral("The lighthouse keeper counted the ships that passed before dawn. "),
        QStringLiteral("Each one left a wake that glittered for a moment and was gone! "),
        QStringLiteral("Why would anyone sail so early, she wondered, with the fog this thick? "),
        QStringLiteral("Her notes filled three ledgers by the end of the season.\n\n"),
        QStringLiteral("Some entries were only a number; others ran to a page or more. "),
    };
    QString text;
    text.reserve(size + 200);
    for (int i = 0; text.size() < size; ++i)
        text += sentences.at(i % sentences.size());
    text.truncate(size);
    return text;
}

class SilentHapticEngine final : public Platform::Haptics::HapticEngineType {
public:
    bool deviceSupportsHaptics() override { return true; }
    bool canPlayHaptics() override { return true; }
    void prepareSoftImpact() override {}
    void prepareMediumImpact() override {}
    void prepareNotification() override {}
    void softImpactOccurred() override {}
    void mediumImpactOccurred() override {}
    void notificationOccurred(Platform::Haptics::NotificationType) override {}
    void playTransient(float) override {}
    void playTypingTransient(float intensity) override { benchmark::DoNotOptimize(intensity); }
};

Tarvik::MessageList replyList(const QString &text) {
    Tarvik::Message message(QStringLiteral("r1"), QStringLiteral("c1"), Tarvik::Message::Role::assistant,
                            Tarvik::Message::Markdown{text}, Tarvik::Message::ModelType::qrm4);
    message.isComplete = false;
    return Tarvik::MessageList(QList<Tarvik::Message>{message});
}

void observersPerEvent(benchmark::State &state) {
    const qsizetype size = state.range(0);
    const QString full = replyText(size);
    const qsizetype start = size - qsizetype(eventsPerWindow) * charactersPerEvent;
    // The lists of the window, made before timing: the coordinator publishes a new list per event.
    std::vector<Tarvik::MessageList> events;
    for (int i = 0; i <= eventsPerWindow; ++i)
        events.push_back(replyList(full.left(start + qsizetype(i) * charactersPerEvent)));
    auto reader = std::make_shared<Platform::Session::FakeScreenReader>();
    reader->setRunning(true);
    auto engine = std::make_shared<SilentHapticEngine>();
    for (auto _ : state) {
        state.PauseTiming();
        Platform::Published<Tarvik::ConversationState> conversationState{
            Tarvik::ConversationState::receivingResponse()};
        Platform::Published<Tarvik::MessageList> messages{events.front()};
        Vantrel::ObservedConversation observed{[&] { return conversationState.get(); },
                                               conversationState.publisher(),
                                               [&] { return messages.get(); },
                                               messages.publisher(),
                                               [] {
                                                   return Tarvik::Conversation(
                                                       QStringLiteral("c1"),
                                                       Tarvik::ConversationConfig::defaultConfig());
                                               },
                                               [] {}};
        Vantrel::HapticConversationObserver haptics(observed, engine, [] { return true; });
        Vantrel::AnnouncementConversationObserver announcements(observed, reader);
        haptics.start();
        announcements.start();
        // The text so far has been taken in before the window.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int i = 1; i <= eventsPerWindow; ++i) {
            messages.set(events[i]);
            QCoreApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * eventsPerWindow);
    state.counters["per_event_us"] =
        benchmark::Counter(double(state.iterations()) * eventsPerWindow * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(observersPerEvent)->Arg(8 * 1024)->Arg(32 * 1024)->Arg(128 * 1024)->Unit(benchmark::kMicrosecond);

void typingTapAfterTheCompare(benchmark::State &state) {
    const qsizetype size = state.range(0);
    const QString full = replyText(size);
    const QStringView appended = QStringView(full).last(charactersPerEvent);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vantrel::TypingHaptics::intensity(QStringView(), appended, full));
}
BENCHMARK(typingTapAfterTheCompare)->Arg(8 * 1024)->Arg(32 * 1024)->Arg(128 * 1024);

} // namespace

VANTREL_BENCH_GROUP(conversation_observers)(int argc, char **argv) {
    return Bench::runBenchmarks<QGuiApplication>(argc, argv);
}
