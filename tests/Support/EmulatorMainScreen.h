#pragma once
// The logged-in main screen's view model over the app's own services on an in-process emulator, not
// signed in, with preferences in a temporary folder and the device's sources stood in for: the
// conversation area builds the real message list of each conversation. For the main screen's scenes
// and frame benchmark; the caller may make any coordinator the current conversation.
#include "Emulator/Server.h"
#include "Platform/Container/Container.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Support/EmulatorAppOptions.h"
#include "Vantrel/UI/Main/ConversationContext.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"

#include <QTemporaryDir>

namespace TestSupport {

class EmulatorMainScreen {
public:
    EmulatorMainScreen() {
        Vantrel::AppServicesOptions options = emulatorAppOptions(server.deployment());
        options.authKeychain = std::make_shared<Platform::InMemorySecureStore>();
        options.standardSuite =
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path());
        options.networkPathMonitor = std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
        options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
        options.inputModes = std::make_shared<Platform::Device::FakeInputModeSource>();
        Vantrel::registerAppServices(container, std::move(options));
    }

    // The screen's dependencies from the services, the first-run disclosures shown only when asked.
    Vantrel::ConversationRootViewModel::Dependencies dependencies(bool firstRun) {
        auto dependencies = Vantrel::ConversationRootViewModel::Dependencies::resolve(container);
        dependencies.settings->setSeenDisclosures(!firstRun);
        dependencies.clock = std::make_shared<Platform::SystemClock>();
        dependencies.makeMessagesViewModel = [this](const auto &coordinator) {
            return Vantrel::ConversationMessages::make(container, coordinator).release();
        };
        dependencies.makeShareViewModel = [](const auto &, const QString &) { return new QObject; };
        dependencies.track = [](const auto &, const auto &) {};
        return dependencies;
    }

    Emulator::Server server;
    QTemporaryDir folder;
    Platform::Container container;
};

} // namespace TestSupport
