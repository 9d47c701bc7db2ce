#pragma once
// The model behind the history list. It mirrors the repository's list of conversations (the first
// conversation of each id, in list order) and carries out the list's actions on a listed
// conversation: its coordinator, and its deletion. Main thread.
#include "Logging/Log.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/ConversationRepository.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Vantrel {

// The history's name among the main screen's sheets.
inline constexpr QLatin1String historySheet("history");

class HistoryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main screen's view model")

public:
    struct Dependencies {
        std::shared_ptr<Tarvik::ConversationCoordinatorProvider> coordinatorProvider;
        std::shared_ptr<Tarvik::ConversationRepository> repository;
        Logging::Log log;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit HistoryViewModel(Dependencies dependencies, QObject *parent = nullptr);

    // The coordinator of a listed conversation (made from the list's copy when the provider has
    // none); nullptr for an id the list does not hold.
    std::shared_ptr<Tarvik::ConversationCoordinator> coordinator(const QString &conversationId) const;
    // Stops the conversation's work and its storing first, so that a reply finishing meanwhile
    // cannot file it again once the repository has forgotten it, then deletes it through the
    // repository. False for an id the list does not hold and for a deletion that failed (logged);
    // the conversation then stays listed, but its coordinator stores nothing more this session. The
    // list changes only through the repository.
    QCoro::Task<bool> deleteConversation(QString conversationId);

    const QList<Tarvik::Conversation> &conversations() const { return conversations_; }

private:
    Dependencies dependencies_;
    QList<Tarvik::Conversation> conversations_;
    QHash<QString, Tarvik::Conversation> conversationsByID_;
    Platform::Subscription list_;
};

} // namespace Vantrel
