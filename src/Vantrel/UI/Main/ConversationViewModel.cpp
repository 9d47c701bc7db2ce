#include "Vantrel/UI/Main/ConversationViewModel.h"

#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Async/Error.h"
#include "Platform/Async/StartThenRelease.h"
#include "Tarvik/DomainServices.h"
#include "Vantrel/DropLater.h"
#include "Vantrel/MakeOrNull.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/MessageList/ConversationMessages.h"
#include "Vantrel/UI/Share/ShareMessageViewModel.h"
#include "Vantrel/UI/TypingLabel/TypingGreeting.h"

namespace Vantrel {

ConversationViewModel::Dependencies
ConversationViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .context = container.resolve(conversationContextKey),
        .coordinatorProvider = container.resolve(conversationCoordinatorProviderKey),
        .repository = container.resolve(Tarvik::conversationRepositoryKey),
        .makeMessagesViewModel = *container.resolve(messagesViewModelFactoryKey),
        .makeShareViewModel = *container.resolve(shareViewModelFactoryKey),
        .log = *container.resolve(logKey),
        .disableRTLDetection =
            [flags = container.resolve(Flagpole::remoteFeatureFlagManagerKey)] {
                return flags->boolFor(Flagpole::RemoteFeatureFlagKey::disableRTLDetection);
            },
        .makeLogo = [typing = TypingGreeting::Dependencies::resolve(
                         container, true)] { return new TypingGreeting(typing, QFont(), 0); },
    };
}

ConversationViewModel::ConversationViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , logo_(dependencies_.makeLogo()) {
    logo_->setParent(this);
    contextNewThread_ = dependencies_.context->isNewThreadPublisher().removeDuplicates().subscribe(
        this, [this](const bool &value) {
            if (value == isNewThread_)
                return;
            isNewThread_ = value;
            emit isNewThreadChanged();
        });
    contextCoordinator_ = dependencies_.context->currentCoordinatorPublisher().subscribe(
        this, [this](const CoordinatorPtr &coordinator) { follow(coordinator); });
}

void ConversationViewModel::follow(const CoordinatorPtr &coordinator) {
    if (!coordinator)
        return;
    const bool changed = coordinator != coordinator_;
    coordinator_ = coordinator;
    if (changed) {
        messages_ = coordinator->messagesPublisher().subscribe(
            this, [this](const Tarvik::MessageList &messages) { setHasMessages(!messages.isEmpty()); });
        emit conversationChanged();
    }
    const QString id = coordinator->conversation().id;
    if (reloadedId_ != id) {
        reloadedId_ = id;
        refresh(coordinator->conversation());
    }
}

void ConversationViewModel::refresh(Tarvik::Conversation conversation) {
    setRefreshing(true);
    reload_.start([this, conversation = std::move(conversation)](
                      std::stop_token, Platform::TaskSlot::Generation generation) mutable {
        return reload(this, dependencies_.repository, std::move(conversation), generation, dependencies_.log);
    });
}

QCoro::Task<void> ConversationViewModel::reload(QPointer<ConversationViewModel> self,
                                                std::shared_ptr<Tarvik::ConversationRepository> repository,
                                                Tarvik::Conversation conversation,
                                                Platform::TaskSlot::Generation generation, Logging::Log log) {
    try {
        // The repository's life is its session's, never this task's.
        co_await Platform::startThenRelease(repository, &Tarvik::ConversationRepository::refresh,
                                            std::move(conversation));
    } catch (const Platform::CancelledError &) {
    } catch (const std::exception &error) {
        log.error(QStringLiteral("Unable to refresh conversation"), error);
    }
    if (!self || !self->reload_.isCurrent(generation))
        co_return;
    self->reload_.finish(generation);
    self->setRefreshing(false);
}

ConversationMessages *ConversationViewModel::messagesViewModel(const CoordinatorPtr &coordinator) {
    const QString id = coordinator->conversation().id;
    if (cachedMessages_ && cachedMessagesConversationId_ == id)
        return cachedMessages_;
    dropLater(cachedMessages_);
    cachedMessages_ = makeOrNull(dependencies_.makeMessagesViewModel, coordinator);
    if (!cachedMessages_)
        return nullptr;
    cachedMessages_->setParent(this);
    cachedMessagesConversationId_ = id;
    return cachedMessages_;
}

ShareMessageViewModel *ConversationViewModel::shareMessageViewModel(const Tarvik::Message &message) {
    if (cachedShare_ && cachedShareMessageId_ == message.id)
        return cachedShare_;
    const auto coordinator = dependencies_.coordinatorProvider->coordinator(message.conversationId);
    if (!coordinator) {
        dependencies_.log.error(
            QStringLiteral("Attempted to present share screen for unknown conversation ID ") +
            message.conversationId);
        return nullptr;
    }
    dropLater(cachedShare_);
    cachedShare_ = makeOrNull(dependencies_.makeShareViewModel, coordinator, message.id);
    if (!cachedShare_)
        return nullptr;
    cachedShare_->setParent(this);
    cachedShareMessageId_ = message.id;
    return cachedShare_;
}

ShareMessageViewModel *ConversationViewModel::shareViewModel() const {
    return shared_ ? cachedShare_.data() : nullptr;
}

void ConversationViewModel::setSharedMessage(const std::optional<Tarvik::Message> &message) {
    const bool shared = message && shareMessageViewModel(*message);
    if (shared == shared_ && !shared)
        return;
    shared_ = shared;
    emit shareViewModelChanged();
}

std::optional<Tarvik::Message> ConversationViewModel::shownMessage(const QString &messageId) const {
    if (coordinator_) {
        const Tarvik::MessageList messages = coordinator_->messages();
        const auto found =
            std::find_if(messages.begin(), messages.end(),
                         [&](const Tarvik::Message &message) { return message.id == messageId; });
        if (found != messages.end())
            return *found;
    }
    dependencies_.log.error(QStringLiteral("No message to act on with ID ") + messageId);
    return std::nullopt;
}

void ConversationViewModel::share(const QString &messageId) {
    if (const auto message = shownMessage(messageId))
        setSharedMessage(message);
}

void ConversationViewModel::selectText(const QString &messageId, const QVariant &code) {
    const auto message = shownMessage(messageId);
    if (!message)
        return;
    SelectTextSheetModel::Source source =
        code.isValid()
            ? SelectTextSheetModel::ItemSource{message->id, {TVKMarkdown::MarkdownCode{code.toString(), {}}}}
            : SelectTextSheetModel::messageSource(*message);
    if (selectText_) {
        selectText_->setSource(std::move(source));
        return;
    }
    selectText_ = new SelectTextSheetModel(std::move(source), dependencies_.disableRTLDetection, this);
    emit selectTextModelChanged();
}

void ConversationViewModel::clearSelectText() {
    if (!selectText_)
        return;
    dropLater(selectText_);
    emit selectTextModelChanged();
}

void ConversationViewModel::setRefreshing(bool value) {
    if (value == isRefreshing_)
        return;
    isRefreshing_ = value;
    emit isRefreshingChanged();
}

void ConversationViewModel::setHasMessages(bool value) {
    if (value == hasMessages_)
        return;
    hasMessages_ = value;
    emit hasMessagesChanged();
}

} // namespace Vantrel
