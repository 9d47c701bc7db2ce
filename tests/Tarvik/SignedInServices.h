#pragma once
// The domain services as the container makes them for a signed-in user, over the real client against
// the emulator and its settings, and a look at the files they write.
#include "API/API.h"
#include "API/EmulatorClient.h"
#include "Analytics/Tracker.h"
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Tarvik/DomainServices.h"

#include <QDir>

#include <stdexcept>

namespace TarvikTest {

// The remote switches keep their defaults here: their account check is never asked for.
class NoAccountStatus final : public Flagpole::AccountStatusFetcher {
public:
    QCoro::Task<Flagpole::AccountStatusFeatures> accountStatus() override {
        throw std::runtime_error("not asked in this test");
        co_return {};
    }
};

// The client, the emulator's settings (chat history on), the remote switches and the domain services;
// product events go nowhere.
inline void registerSignedInServices(Platform::Container &container,
                                     const APITestSupport::EmulatorClient &emulator) {
    container.override(API::apiKey, std::shared_ptr<API::API>(emulator.client()));
    container.override(Settings::settingsKey, emulator.settings);
    Flagpole::registerFeatureFlags(container);
    container.override(Flagpole::accountStatusFetcherKey, std::make_shared<NoAccountStatus>());
    Tarvik::registerDomainServices(container);
    container.override(Analytics::trackerKey, std::make_shared<Analytics::Tracker>());
    emulator.settings->setHistoryEnabled(true);
}

// The files in folder, hidden ones included.
inline QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace TarvikTest
