#pragma once
// The logged-in host: keeps the session's shared data fresh and owns the main screen's view model,
// made on first read. Each time the host comes on screen it refreshes the list of conversations, the
// user and the models (three independent tasks, failures logged); each time the app becomes active
// again it fetches the models, at most once a minute, since the desktop activates the app at every
// focus change. Main thread.
#include "Logging/Log.h"
#include "Platform/Async/Clock.h"
#include "Settings/SettingsManager.h"
#include "Tarvik/ConversationRepository.h"
#include "Tarvik/ModelsProvider.h"
#include "Tarvik/UserProvider.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

Q_MOC_INCLUDE("Vantrel/UI/Main/ConversationRootViewModel.h")

namespace Vantrel {

class ConversationRootViewModel;

class PageHostViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view model")
    Q_PROPERTY(
        Vantrel::ConversationRootViewModel *conversationRootViewModel READ conversationRootViewModel CONSTANT)

public:
    static constexpr std::chrono::minutes activationFetchInterval{1};

    // Makes the page host of a login as a child of parent.
    using Factory = std::function<PageHostViewModel *(QObject *parent)>;

    struct Dependencies {
        std::shared_ptr<Tarvik::ConversationRepository> repository;
        std::shared_ptr<Tarvik::ModelsProvider> modelsProvider;
        std::shared_ptr<Tarvik::UserProviderType> userProvider;
        std::shared_ptr<Settings::SettingsManager> settings;
        std::shared_ptr<Platform::Clock> clock;
        // ConversationRootViewModel::Factory.
        std::function<ConversationRootViewModel *(QObject *parent)> makeConversationRootViewModel;
        Logging::Log log;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit PageHostViewModel(Dependencies dependencies, QObject *parent = nullptr);

    ConversationRootViewModel *conversationRootViewModel();

    // The host came on screen.
    Q_INVOKABLE void appeared();
    // The app became active again.
    Q_INVOKABLE void becameActive();

    // The list and the user; then the models, each in a task of its own.
    void refresh();
    void fetchModels();

private:
    static QCoro::Task<void> refreshList(std::shared_ptr<Tarvik::ConversationRepository> repository);
    static QCoro::Task<void> refreshUser(std::shared_ptr<Tarvik::UserProviderType> userProvider,
                                         Logging::Log log);
    static QCoro::Task<void> fetch(std::shared_ptr<Tarvik::ModelsProvider> modelsProvider,
                                   bool historyEnabled, Logging::Log log);

    Dependencies dependencies_;
    QPointer<ConversationRootViewModel> root_;
    QDateTime lastModelsFetch_;
};

inline constexpr Platform::Key<PageHostViewModel::Factory> pageHostFactoryKey{"pageHostFactory"};

} // namespace Vantrel
