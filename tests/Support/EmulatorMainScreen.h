#pragma once
// The logged-in main screen's view model over the app's own services on an in-process emulator, not
// signed in, with preferences in a temporary folder, the device's sources stood in for and product
// events going nowhere: the conversation area builds the real message list of each conversation.
// For the main screen's scenes and frame benchmark.
#include "Auth/Auth.h"
#include "Emulator/Server.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Container/Container.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Support/EmulatorAppOptions.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/ConversationContext.h"
#include "Vantrel/UI/Blocking/ServiceLinks.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"
#include "Vantrel/UI/Main/LoggedInScreens.h"

#include <QFile>
#include <QTemporaryDir>

namespace TestSupport {

class EmulatorMainScreen {
public:
    EmulatorMainScreen() {
        // The app's data folder (its conversation files) is this world's own: chats of an earlier
        // run or of another world in the process never join this one's list. The repository takes
        // the folder when it is made, after this.
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
        Vantrel::AppServicesOptions options = emulatorAppOptions(server.deployment());
        options.authKeychain = std::make_shared<Platform::InMemorySecureStore>();
        options.standardSuite =
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path());
        options.networkPathMonitor = std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
        options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
        options.inputModes = std::make_shared<Platform::Device::FakeInputModeSource>();
        // As the app starts: the emulator's service links are reached over http.
        Vantrel::ServiceLinks::setBackendOrigin(server.origin());
        Vantrel::registerAppServices(container, std::move(options));
        container.override(Vantrel::trackerKey,
                           std::make_shared<Vantrel::Tracker>([](const auto &, const auto &) {}));
    }

    // The screen's view model as the page host makes it, over the conversation of current when one
    // is given; the first-run disclosures shown only when asked.
    std::unique_ptr<Vantrel::ConversationRootViewModel>
    screen(bool firstRun, std::shared_ptr<Tarvik::ConversationCoordinator> current = nullptr) {
        container.resolve(Settings::settingsKey)->setSeenDisclosures(!firstRun);
        if (current)
            container.resolve(Vantrel::conversationContextKey)->setCurrentCoordinator(std::move(current));
        return std::unique_ptr<Vantrel::ConversationRootViewModel>(
            (*container.resolve(Vantrel::conversationRootFactoryKey))(nullptr));
    }

    // Signs in on the emulator and then loads the signed-in user, as the login screen would; the
    // screens that show the account wait for the user to arrive.
    void signIn() {
        Platform::spawn(
            signInAndLoadUser(container.resolve(Auth::authKey), container.resolve(Tarvik::userProviderKey)));
    }

    Emulator::Server server;
    QTemporaryDir folder;
    Platform::Container container;

private:
    static QCoro::Task<void> signInAndLoadUser(std::shared_ptr<Auth::Auth> auth,
                                               std::shared_ptr<Tarvik::UserProviderType> users) {
        co_await auth->login(Auth::LoginConnection::all);
        co_await users->refreshCurrentUser();
    }
};

} // namespace TestSupport
