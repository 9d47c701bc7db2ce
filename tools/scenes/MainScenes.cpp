#include "MainScenes.h"

#include "Auth/Auth.h"
#include "Platform/Async/Spawn.h"
#include "Settings/SettingsManager.h"
#include "Support/EmulatorMainScreen.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/ConversationContext.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/Registrations.h"

namespace {

// Signs in through the emulator's login page, then sends the prompt; returns once the reply's
// stream has started.
QCoro::Task<void> signInAndSend(std::shared_ptr<Auth::Auth> auth,
                                std::shared_ptr<Tarvik::ConversationCoordinator> coordinator,
                                QString prompt) {
    co_await auth->login(Auth::LoginConnection::all);
    co_await coordinator->submit(std::move(prompt));
}

// Signs in through the emulator's login page, then lists the conversations as the history does.
QCoro::Task<void> signInAndList(std::shared_ptr<Auth::Auth> auth,
                                std::shared_ptr<Tarvik::ConversationRepository> repository) {
    co_await auth->login(Auth::LoginConnection::all);
    co_await repository->refreshConversationList();
}

// Past chats of the history's scenes, each with how many days ago it was last changed and its
// prompts, oldest first.
struct PastChat {
    int daysAgo;
    const char *title;
    QStringList prompts;
};

} // namespace

MainScenes::MainScenes()
    : world_(std::make_unique<TestSupport::EmulatorMainScreen>()) {}

MainScenes::~MainScenes() = default;

Vantrel::ConversationRootViewModel *MainScenes::screenModel(bool titled, bool firstRun) {
    std::shared_ptr<Tarvik::ConversationCoordinator> current;
    if (titled) {
        Tarvik::Conversation trip(QStringLiteral("C-1"),
                                  Tarvik::ConversationConfig{QStringLiteral("qrm-4"), {}});
        trip.remoteId = QStringLiteral("R-1");
        trip.title = QStringLiteral("Trip");
        current = world_->container.resolve(Vantrel::conversationCoordinatorProviderKey)->coordinator(trip);
    }
    Vantrel::ConversationRootViewModel *model = world_->screen(firstRun, std::move(current)).release();
    model->setParent(this);
    return model;
}

Vantrel::ConversationRootViewModel *MainScenes::streamingModel() {
    auto *model = screenModel(false, false);
    world_->server.queueReply(QStringLiteral(
        "A weekend in Lisbon, at an easy pace:\n\n"
        "1. **Saturday morning**: the old town on foot, up to the castle for the view over the river.\n"
        "2. **Saturday afternoon**: a tram ride west, pastries by the monastery, the riverside walk.\n"
        "3. **Sunday**: a day trip by train to the hills, with its palaces and gardens."));
    // The reply's events arrive; its end never does.
    Emulator::Fault open;
    open.holdOpen = true;
    world_->server.setFault(QStringLiteral("stream"), open);
    Platform::spawn(
        signInAndSend(world_->container.resolve(Auth::authKey),
                      world_->container.resolve(Vantrel::conversationContextKey)->currentCoordinator(),
                      QStringLiteral("Plan a weekend in Lisbon")));
    return model;
}

Vantrel::ConversationRootViewModel *MainScenes::historyModel(bool historyOff) {
    const QList<PastChat> chats{
        {400, "Birthday quiz questions", {QStringLiteral("Ten quiz questions about the sea")}},
        {40, "Garden watering plan", {QStringLiteral("How often should tomatoes be watered?")}},
        {9, "Chess opening basics", {QStringLiteral("Which opening suits a beginner?")}},
        {3, "Letter to the landlord", {QStringLiteral("Ask politely about the broken heater")}},
        {1, "Packing list for a hike", {QStringLiteral("A day hike in autumn: what to pack?")}},
        {1, "Explain recursion simply", {QStringLiteral("Explain recursion to a ten-year-old")}},
        {0, "Sourdough starter schedule", {QStringLiteral("Feeding times for a sourdough starter")}},
        {0, "Weekend in Lisbon", {QStringLiteral("Plan a weekend in Lisbon")}},
    };
    // Each chat is made on the emulator at its own past moment; the clock comes back to now after.
    qint64 offset = 0;
    for (const PastChat &chat : chats) {
        const qint64 at = -qint64(chat.daysAgo) * 86400 - 3600;
        world_->server.advanceClock(at - offset);
        offset = at;
        world_->server.seedConversation(QString::fromUtf8(chat.title), chat.prompts);
    }
    world_->server.advanceClock(-offset);
    auto *model = screenModel(true, false);
    if (historyOff)
        world_->container.resolve(Settings::settingsKey)->setHistoryEnabled(false);
    else
        Platform::spawn(signInAndList(world_->container.resolve(Auth::authKey),
                                      world_->container.resolve(Tarvik::conversationRepositoryKey)));
    return model;
}

QObject *MainScenes::find(QQuickItem *screen, const QString &objectName) const {
    if (!screen)
        return nullptr;
    if (QObject *found = screen->findChild<QObject *>(objectName))
        return found;
    return screen->window() ? screen->window()->contentItem()->findChild<QObject *>(objectName) : nullptr;
}

void MainScenes::act(QQuickItem *screen, const QString &objectName, const QString &signal) {
    QObject *target = screen ? screen->findChild<QObject *>(objectName) : nullptr;
    // Told as the scene's own warning (its file named), so that the run fails: the scene would
    // show nothing of what it is for.
    if (!target || !QMetaObject::invokeMethod(target, signal.toLatin1().constData()))
        qWarning("qrc:/Scenes: the main screen has no %s.%s", qPrintable(objectName), qPrintable(signal));
}
