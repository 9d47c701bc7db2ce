/*
 * Builds a container in which the screens and the test share the same objects. The base fixture
 * supplies the transport, repository and settings; the constructor adds flags, a coordinator
 * provider and a context over them, then puts them all in the test world's container under the
 * app's keys. A test acts on a member, and a view model resolved from the container sees the
 * effect. Overrides go in before the test body runs, so a test that wants another service replaces
 * it before it resolves the screen. Models are not loaded until the test asks.
 */
#pragma once
// The logged-in screens' view models over the real coordinators, repository and providers, with the
// network scripted (see ConversationCoordinatorFixture): the models list answers with the models and
// categories set here, conversation fetches can be held, analytics and impacts are recorded.
#include "Flagpole/AccountStatusFetcher.h"
#include "Styleguide/Keyboard.h"
#include "Support/FakeConversationMessages.h"
#include "Support/FakeUserProvider.h"
#include "Support/SilentTypingHaptics.h"
#include "Support/TestWorld.h"
#include "Tarvik/ConversationCoordinatorFixture.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/AppSession.h"
#include "Vantrel/UI/Banners/BannerSources.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include <QJsonArray>

namespace MainTest {

// Keeps the medium impacts as words in call order, so a prepare followed by its impact reads
// "prepare medium", "medium". The other kinds leave no trace, and a test cannot tell from here
// whether they were played.
class CountingHaptics final : public Platform::Haptics::HapticEngineType {
public:
    QStringList played;
    // Both capability checks say yes, so code that asks before playing goes on to play.
    bool deviceSupportsHaptics() override { return true; }
    bool canPlayHaptics() override { return true; }
    void prepareSoftImpact() override {}
    void prepareMediumImpact() override { played << QStringLiteral("prepare medium"); }
    void prepareNotification() override {}
    void softImpactOccurred() override {}
    void mediumImpactOccurred() override { played << QStringLiteral("medium"); }
    void notificationOccurred(Platform::Haptics::NotificationType) override {}
    void playTransient(float) override {}
    void playTypingTransient(float) override {}
};

// The account check behind the remote switches fails; they keep their defaults and overrides.
class NoAccountStatus final : public Flagpole::AccountStatusFetcher {
public:
    QCoro::Task<Flagpole::AccountStatusFeatures> accountStatus() override {
        throw std::runtime_error("no account check here");
        // Unreachable, but it makes the function a coroutine: the exception is then kept in the
        // task and thrown where the task is awaited. Without it the throw would leave the call
        // itself.
        co_return {};
    }
};

// The conversation a child of the conversation area (a message list, a share screen's model) was
// made for, which the fixture's factories mark on it.
inline QString madeFor(const QObject *child) {
    // A child made by some other factory has no such property and gives an empty string. The child
    // must not be null.
    return child->property("madeFor").toString();
}

// The models list: a model per slug (the first titled "Default", the others by the slug's upper
// case), the first the default of each category.
inline QByteArray modelsBody(const QStringList &slugs, int categories) {
    QJsonArray models;
    for (const QString &slug : slugs) {
        // The title is worked out before the append, so the list is empty only for the first slug:
        // "a", "b" gives the titles "Default" and "B".
        models.append(QJsonObject{{"slug", slug},
                                  {"max_tokens", 1},
                                  {"title", models.isEmpty() ? QStringLiteral("Default") : slug.toUpper()},
                                  {"description", ""},
                                  {"tags", QJsonArray()}});
    }
    QJsonArray list;
    const QStringList kinds{QStringLiteral("qrm_3.5"), QStringLiteral("qrm_4")};
    // Two kinds take turns, so a third category repeats the first kind. With no slugs there is no
    // default to name, and the list stays empty whatever the count.
    for (int i = 0; i < categories && !slugs.isEmpty(); ++i) {
        list.append(QJsonObject{{"category", kinds.at(i % 2)},
                                {"human_category_name", kinds.at(i % 2)},
                                {"default_model", slugs.first()}});
    }
    return QJsonDocument(QJsonObject{{"models", models}, {"categories", list}}).toJson();
}

class MainFixture : public TarvikTest::CoordinatorFixture {
public:
    std::shared_ptr<Tarvik::ConversationCoordinatorProvider> provider;
    std::shared_ptr<Vantrel::ConversationContext> context;
    std::shared_ptr<Vantrel::AppSession> appSession = std::make_shared<Vantrel::AppSession>();
    std::shared_ptr<Flagpole::LocalFeatureFlagManager> localFlags;
    // The source list is empty, so no banner comes from it.
    std::shared_ptr<Vantrel::BannerManager> banners = std::make_shared<Vantrel::BannerManager>(
        [] { return std::vector<Vantrel::BannerManager::Source>{}; });
    std::shared_ptr<CountingHaptics> haptics = std::make_shared<CountingHaptics>();
    // Time stands still for the screens until a test advances this clock.
    std::shared_ptr<Platform::ManualClock> sharedClock = std::make_shared<Platform::ManualClock>();
    // The tests send its events.
    std::shared_ptr<Styleguide::KeyboardSource> keyboard = std::make_shared<Styleguide::KeyboardSource>();
    std::shared_ptr<Vantrel::CursorEvents> cursorEvents = std::make_shared<Vantrel::CursorEvents>();
    // What the conversation area's message lists are made with.
    TestSupport::FakeConversationMessages messageLists;
    // The tests' world (every service of the app, over stand-ins), with the services above in place
    // of its own; the conversation area's message lists and share screens tell what they were made
    // for.
    TestSupport::TestWorld world;
    Platform::Container &services = world.container;

    MainFixture() {
        // One model and one category for a start, enough for a default model; nothing is fetched
        // here.
        transport->route(QStringLiteral("/models"), modelsBody({QStringLiteral("qrm-3.5")}, 1));
        Flagpole::FeatureFlagHooks hooks;
        hooks.track = [](const auto &, const auto &) {};
        hooks.reportEvaluation = [](const QString &, bool) {};
        // The flags log to a recorder of their own, so their lines stay out of the fixture's
        // logger, which the container's log uses.
        hooks.log = Logging::Log(std::make_shared<TestSupport::RecordingLogger>());
        const QString path = dir.path();
        // Flag suites are opened under the fixture's own directory, apart from the user's stored
        // values. The path is captured by value, so the hook does not reach back into the fixture.
        hooks.openSuite = [path](const QString &name) {
            return std::make_shared<Platform::KeyValueStore>(name, path);
        };
        // Set before the first call of dependencies() below, which the provider is built from.
        flags = std::make_shared<Flagpole::RemoteFeatureFlagManager>(
            std::make_shared<Flagpole::RemoteFeatureFlagService>(std::make_shared<NoAccountStatus>(), hooks),
            hooks);
        provider = std::make_shared<Tarvik::ConversationCoordinatorProvider>(repository, dependencies());
        // Context and provider are registered together, so a coordinator a test takes from the
        // provider comes from the same place as the one the screens show.
        context = std::make_shared<Vantrel::ConversationContext>(provider);
        localFlags = std::make_shared<Flagpole::LocalFeatureFlagManager>(
            std::make_shared<Flagpole::LocalFeatureFlagService>(), hooks);

        services.override(Vantrel::conversationContextKey, context);
        services.override(Vantrel::conversationCoordinatorProviderKey, provider);
        services.override(Tarvik::conversationRepositoryKey, repository);
        services.override(Tarvik::modelsProviderKey, modelsProvider);
        // One object under two keys: what is changed through the manager is seen through the
        // service.
        services.override(Tarvik::pluginManagerKey, pluginManager);
        services.override(Tarvik::pluginServiceKey, pluginManager);
        services.override(Vantrel::appSessionKey, appSession);
        services.override(Tarvik::userProviderKey, std::make_shared<TestSupport::FakeUserProvider>());
        services.override(API::apiKey, api);
        services.override(Flagpole::remoteFeatureFlagManagerKey, flags);
        services.override(Flagpole::localFeatureFlagManagerKey, localFlags);
        services.override(Settings::settingsKey, settings);
        services.override(Vantrel::bannerManagerKey, banners);
        services.override(Platform::Haptics::hapticEngineKey, haptics);
        services.override(Vantrel::clockKey, sharedClock);
        services.override(Vantrel::typingHapticsKey, TestSupport::silentTypingHaptics());
        services.override(Vantrel::cursorEventsKey, cursorEvents);
        services.override(Vantrel::keyboardSourceKey, keyboard);
        services.override(Vantrel::trackerKey, std::make_shared<Vantrel::Tracker>(dependencies().track));
        services.override(Vantrel::logKey, std::make_shared<Logging::Log>(logger));
        services.override(Vantrel::messagesViewModelFactoryKey,
                          std::make_shared<Vantrel::ConversationViewModel::MessagesViewModelFactory>(
                              [this](const Vantrel::ConversationViewModel::CoordinatorPtr &coordinator) {
                                  // Made without a parent and not kept here, so the caller has to
                                  // own it. Its dependencies come from messageLists, not the
                                  // container; that member is declared before the world and so
                                  // outlives the container this factory sits in.
                                  auto *messages = new Vantrel::ConversationMessages(
                                      messageLists.dependencies(),
                                      Vantrel::MessagesConversation::of(coordinator));
                                  // The id is copied as it is at this moment; the mark does not
                                  // follow the coordinator afterwards.
                                  messages->setProperty("madeFor", coordinator->conversation().id);
                                  return messages;
                              }));
        services.override(Vantrel::shareViewModelFactoryKey,
                          std::make_shared<Vantrel::ConversationViewModel::ShareViewModelFactory>(
                              [this](const Vantrel::ConversationViewModel::CoordinatorPtr &coordinator,
                                     const QString &messageId) {
                                  // Resolved from the container when the share screen is made, so
                                  // an override put in after the constructor still counts.
                                  auto *share = new Vantrel::ShareMessageViewModel(
                                      Vantrel::ShareMessageViewModel::Dependencies::resolve(services),
                                      coordinator->messagesPublisher(), messageId);
                                  share->setProperty("madeFor", coordinator->conversation().id);
                                  return share;
                              }));
    }

    // Resolves at the call, not in the constructor, which leaves a test room to override services
    // first.
    Vantrel::ConversationViewModel::Dependencies areaDependencies() {
        return Vantrel::ConversationViewModel::Dependencies::resolve(services);
    }
    Vantrel::ConversationRootViewModel::Dependencies rootDependencies() {
        return Vantrel::ConversationRootViewModel::Dependencies::resolve(services);
    }

    // A conversation stored in the repository and on the backend, with one exchange.
    Tarvik::Conversation storedConversation(const QString &id, const QString &remoteId) {
        auto coordinator = provider->coordinator(TarvikTest::newConversation(id));
        // The reply's message id is built from the conversation's, "A-c1" for "c1", so stored
        // conversations with different ids do not share one. The conversation is read only after
        // the exchange, to return it with what the reply changed.
        TarvikTest::reply(*this, *coordinator, QStringLiteral("Hello"),
                          {TarvikTest::line(remoteId, QStringLiteral("A-") + id, QStringLiteral("assistant"),
                                            QStringLiteral("Hi"))});
        return coordinator->conversation();
    }

    void loadModels() {
        // Waits for the fetch to end, then lets queued events run, so what listens to the provider
        // has caught up when this returns.
        TestSupport::awaitTask(modelsProvider->fetchModels(true));
        TarvikTest::drainEvents();
    }
};

} // namespace MainTest
