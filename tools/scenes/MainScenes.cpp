#include "MainScenes.h"

#include "Auth/Auth.h"
#include "Platform/Async/Spawn.h"
#include "Support/EmulatorMainScreen.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/UI/Main/ConversationContext.h"

namespace {

// Signs in through the emulator's login page, then sends the prompt; returns once the reply's
// stream has started.
QCoro::Task<void> signInAndSend(std::shared_ptr<Auth::Auth> auth,
                                std::shared_ptr<Tarvik::ConversationCoordinator> coordinator,
                                QString prompt) {
    co_await auth->login(Auth::LoginConnection::all);
    co_await coordinator->submit(std::move(prompt));
}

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

void MainScenes::act(QQuickItem *screen, const QString &objectName, const QString &signal) {
    QObject *target = screen ? screen->findChild<QObject *>(objectName) : nullptr;
    // Told as the scene's own warning (its file named), so that the run fails: the scene would
    // show nothing of what it is for.
    if (!target || !QMetaObject::invokeMethod(target, signal.toLatin1().constData()))
        qWarning("qrc:/Scenes: the main screen has no %s.%s", qPrintable(objectName), qPrintable(signal));
}
