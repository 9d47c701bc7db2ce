#pragma once
// A fresh emulator for each test function and the domain services of a signed-in user over the real
// client against it: start() in the test's init(), stop() in its cleanup().
#include "API/EmulatorClient.h"
#include "Platform/Container/Container.h"
#include "Tarvik/SignedInServices.h"

#include <memory>

namespace TestSupport {

struct SignedInEmulator {
    void start() {
        emulator.start();
        container = std::make_unique<Platform::Container>();
        TarvikTest::registerSignedInServices(*container, emulator);
    }
    void stop() {
        container.reset();
        emulator.stop();
    }

    APITestSupport::EmulatorClient emulator;
    std::unique_ptr<Platform::Container> container;
};

} // namespace TestSupport
