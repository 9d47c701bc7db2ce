#include "Vantrel/UI/History/HistoryViewModel.h"

#include "Platform/Async/Error.h"

namespace Vantrel {

HistoryViewModel::HistoryViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , log_(dependencies_.log.value_or(Logging::Log::main())) {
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
    const Logging::Log log = log_;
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
