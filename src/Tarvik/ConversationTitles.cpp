#include "Tarvik/ConversationTitles.h"

#include "API/API.h"
#include "Tarvik/ConversationCoordinator.h"

namespace Tarvik {

namespace {

// Spaces, tabs and the other space separators; a line break at either end stays.
bool isTrimmedSpace(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedTitle(const QString &title) {
    qsizetype begin = 0;
    qsizetype end = title.size();
    while (begin < end && isTrimmedSpace(title.at(begin)))
        ++begin;
    while (end > begin && isTrimmedSpace(title.at(end - 1)))
        --end;
    return title.mid(begin, end - begin);
}

QCoro::Task<QString> generatedTitle(std::shared_ptr<API::API> api, QString remoteId, QString messageId,
                                    std::stop_token stop) {
    const std::optional<QString> title = (co_await api->generateTitle(remoteId, messageId, stop)).title;
    if (!title)
        throw ConversationCoordinatorError(ConversationCoordinatorError::Kind::titleGenerationError);
    co_return trimmedTitle(*title);
}

QCoro::Task<QString> confirmedTitle(std::shared_ptr<API::API> api, QString remoteId, QString title,
                                    std::stop_token stop) {
    const API::UpdateConversationResponse response = co_await api->update(title, remoteId, stop);
    if (response.success != true)
        throw ConversationCoordinatorError(ConversationCoordinatorError::Kind::titleUpdateError);
    co_return title;
}

TitleState untitled(const Conversation &) {
    return TitleState::empty();
}

} // namespace

QCoro::Task<void> ConversationTitles::generate() {
    Platform::assertMainThread("ConversationTitles::generate");
    const ConversationCoordinator &coordinator = coordinator_;
    if (coordinator.titleState().kind() != TitleState::Kind::empty || !coordinator.conversation_.remoteId ||
        !coordinator.currentLeafNode_)
        co_return;
    const auto api = coordinator.services_.api;
    const QString remoteId = *coordinator.conversation_.remoteId;
    // The wire message's id: the backend knows nothing of the device's node ids.
    const QString messageId = coordinator.currentLeafNode_->content().id;
    // Named first: a braced initialiser inside a co_await expression is not safe with g++ 12.
    Operation operation{TitleState::generating(), QStringLiteral("Conversation title generation failed"),
                        [api, remoteId, messageId](std::stop_token stop) {
                            return generatedTitle(api, remoteId, messageId, std::move(stop));
                        },
                        &untitled};
    co_await start(std::move(operation));
}

QCoro::Task<void> ConversationTitles::rename(QString title) {
    Platform::assertMainThread("ConversationTitles::rename");
    const ConversationCoordinator &coordinator = coordinator_;
    // A title of spaces is a title; only one with no characters is refused.
    if (coordinator.titleState().kind() == TitleState::Kind::updating || title.isEmpty() ||
        !coordinator.conversation_.remoteId)
        co_return;
    const auto api = coordinator.services_.api;
    const QString remoteId = *coordinator.conversation_.remoteId;
    // The conversation keeps its old title until the backend has confirmed the new one.
    Operation operation{TitleState::updating(title), QStringLiteral("Conversation title update failed"),
                        [api, remoteId, title](std::stop_token stop) {
                            return confirmedTitle(api, remoteId, title, std::move(stop));
                        },
                        &Tarvik::titleState};
    co_await start(std::move(operation));
}

QCoro::Task<void> ConversationTitles::start(Operation operation) {
    slot_.start([&](std::stop_token stop, Generation generation) {
        return run(QPointer<ConversationCoordinator>(&coordinator_), std::move(operation), std::move(stop),
                   generation);
    });
    return slot_.finished();
}

QCoro::Task<void> ConversationTitles::run(QPointer<ConversationCoordinator> self, Operation operation,
                                          std::stop_token stop, Generation generation) {
    const Logging::Log log = self->log();
    self->setTitleState(operation.progress);

    std::optional<QString> title;
    try {
        title = co_await operation.send(stop);
    } catch (const Platform::CancelledError &) {
    } catch (...) {
        log.error(operation.failureText, std::current_exception());
    }

    if (!self)
        co_return;
    ConversationTitles &titles = self->titles_;
    if (!titles.slot_.isCurrent(generation)) {
        titles.settleStopped(operation.progress, operation.fallback(self->conversation_));
        co_return;
    }
    if (title) {
        self->setTitleState(TitleState::titled(*title));
        co_await self->persist();
    } else {
        self->setTitleState(operation.fallback(self->conversation_));
    }
    if (self)
        self->titles_.slot_.finish(generation);
}

void ConversationTitles::settleStopped(const TitleState &progress, TitleState settled) {
    // A newer title task owns the title state: the stopped one must not overwrite its progress or
    // its result. Only when the slot was emptied without a successor (cancel()) and the state is still
    // the stopped task's own is it settled, since nothing else would ever move it on: a rebuild never
    // replaces generating, and generate() starts only from empty.
    if (slot_.isActive() || !(coordinator_.titleState() == progress))
        return;
    coordinator_.setTitleState(std::move(settled));
}

} // namespace Tarvik
