#include "Vantrel/UI/History/HistoryViewModel.h"

#include "Platform/Async/Error.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/Registrations.h"
#include "Vantrel/SharedServices.h"

namespace Vantrel {

HistoryViewModel::Dependencies HistoryViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .coordinatorProvider = container.resolve(conversationCoordinatorProviderKey),
        .repository = container.resolve(Tarvik::conversationRepositoryKey),
        .log = *container.resolve(logKey),
    };
}

HistoryViewModel::HistoryViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    list_ = dependencies_.repository->conversations().subscribe(
        this, [this](const QList<Tarvik::Conversation> &conversations) {
            conversations_ = conversations;
            conversationsByID_.clear();
            for (const auto &conversation : conversations) {
                if (!conversationsByID_.contains(conversation.id))
                    conversationsByID_.insert(conversation.id, conversation);
            }
        });
}

std::shared_ptr<Tarvik::ConversationCoordinator>
HistoryViewModel::coordinator(const QString &conversationId) const {
    const auto found = conversationsByID_.constFind(conversationId);
    if (found == conversationsByID_.cend())
        return nullptr;
    return dependencies_.coordinatorProvider->coordinator(*found);
}

QCoro::Task<bool> HistoryViewModel::deleteConversation(QString conversationId) {
    const auto coordinator = this->coordinator(conversationId);
    if (!coordinator)
        co_return false;
    coordinator->markAsDeleted();
    const auto repository = dependencies_.repository;
    const Logging::Log log = dependencies_.log;
    try {
        co_await repository->remove(coordinator->conversation());
    } catch (const Platform::CancelledError &) {
        co_return false;
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to delete conversation"), error);
        co_return false;
    }
    co_return true;
}

} // namespace Vantrel
