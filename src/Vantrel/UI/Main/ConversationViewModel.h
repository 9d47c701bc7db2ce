#pragma once
// The conversation area's model: follows the current conversation, reloads a conversation from the
// backend when one with another id becomes current (isRefreshing while the latest reload of it
// runs), tells whether the conversation is new and whether it has messages, and hands out the view
// models of its children: the message list's for the latest conversation asked for, the share
// screen's for the latest message, each replaced when another is asked for, and the select-text
// sheet's while the user selects text of a message. Main thread.
#include "Logging/Log.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationCoordinatorProvider.h"
#include "Tarvik/ConversationRepository.h"
#include "Vantrel/ConversationContext.h"
#include "Vantrel/UI/MessageList/MessagesViewModelFactory.h"
#include "Vantrel/UI/Share/SelectTextSheetModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// Its children are named here only by type, so that the main screen's headers include none of theirs.
Q_MOC_INCLUDE("Vantrel/UI/MessageList/ConversationMessages.h")
Q_MOC_INCLUDE("Vantrel/UI/Share/ShareMessageViewModel.h")
Q_MOC_INCLUDE("Vantrel/UI/TypingLabel/TypingGreeting.h")

namespace Vantrel {

class ShareMessageViewModel;
class TypingGreeting;

class ConversationViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main screen's view model")
    Q_PROPERTY(bool isNewThread READ isNewThread NOTIFY isNewThreadChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY hasMessagesChanged)
    // The current conversation's id: the message list is made anew when it changes.
    Q_PROPERTY(QString conversationId READ conversationId NOTIFY conversationChanged)
    Q_PROPERTY(Vantrel::ConversationMessages *messagesViewModel READ currentMessagesViewModel NOTIFY
                   conversationChanged)
    // The share screen's model while a shared message is set; null otherwise.
    Q_PROPERTY(
        Vantrel::ShareMessageViewModel *shareViewModel READ shareViewModel NOTIFY shareViewModelChanged)
    // The select-text sheet's model while text is to be selected; null otherwise.
    Q_PROPERTY(
        Vantrel::SelectTextSheetModel *selectTextModel READ selectTextModel NOTIFY selectTextModelChanged)
    // The logo's typing greeting, whose caret flies into a new reply.
    Q_PROPERTY(Vantrel::TypingGreeting *logo READ logo CONSTANT)

public:
    using CoordinatorPtr = std::shared_ptr<Tarvik::ConversationCoordinator>;
    // Makes the conversation area's model as a child of parent.
    using Factory = std::function<ConversationViewModel *(QObject *parent)>;
    // Each returns a new object; the view model takes it as a child.
    using MessagesViewModelFactory = Vantrel::MessagesViewModelFactory;
    using ShareViewModelFactory =
        std::function<ShareMessageViewModel *(const CoordinatorPtr &, const QString &messageId)>;

    struct Dependencies {
        std::shared_ptr<ConversationContext> context;
        std::shared_ptr<Tarvik::ConversationCoordinatorProvider> coordinatorProvider;
        std::shared_ptr<Tarvik::ConversationRepository> repository;
        MessagesViewModelFactory makeMessagesViewModel;
        ShareViewModelFactory makeShareViewModel;
        Logging::Log log;
        // The remote switch that turns off right-to-left detection in selected text, read at each
        // fill of the select-text sheet, so that a change holds from the next sheet on.
        std::function<bool()> disableRTLDetection;
        // Makes the logo's typing greeting.
        std::function<TypingGreeting *()> makeLogo;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit ConversationViewModel(Dependencies dependencies, QObject *parent = nullptr);

    bool isNewThread() const { return isNewThread_; }
    TypingGreeting *logo() const { return logo_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool hasMessages() const { return hasMessages_; }
    const CoordinatorPtr &conversationCoordinator() const { return coordinator_; }
    QString conversationId() const { return coordinator_ ? coordinator_->conversation().id : QString(); }

    // Reloads the conversation through the repository. Reloads may overlap (the repository's refresh
    // cannot be stopped, and stores its answer): only the latest one clears isRefreshing, so a late
    // answer for a conversation left behind never hides the progress of the current one.
    void refresh(Tarvik::Conversation conversation);

    // The message list's model for the coordinator's conversation: the cached one while the
    // conversation id stays the same.
    ConversationMessages *messagesViewModel(const CoordinatorPtr &coordinator);
    ConversationMessages *currentMessagesViewModel() {
        return coordinator_ ? messagesViewModel(coordinator_) : nullptr;
    }
    // The share screen's model for the message: the cached one for the same message id, else one
    // over the coordinator the provider holds for the message's conversation. None (logged) when
    // the provider holds none, as after a sign-out or a deletion.
    ShareMessageViewModel *shareMessageViewModel(const Tarvik::Message &message);

    // The message whose share screen is to open; a message whose share screen cannot be had is
    // dropped, so no screen opens.
    void setSharedMessage(const std::optional<Tarvik::Message> &message);
    ShareMessageViewModel *shareViewModel() const;
    // The share screen closed.
    Q_INVOKABLE void clearSharedMessage() { setSharedMessage(std::nullopt); }
    // Share chosen for a message of the conversation on screen; an id it does not show is dropped.
    Q_INVOKABLE void share(const QString &messageId);

    // Select Text chosen for a message of the conversation on screen, or for one of its code blocks
    // (code: the block's code; invalid for the whole message). An id it does not show is dropped.
    Q_INVOKABLE void selectText(const QString &messageId, const QVariant &code = QVariant());
    SelectTextSheetModel *selectTextModel() const { return selectText_; }
    // The select-text sheet closed.
    Q_INVOKABLE void clearSelectText();

signals:
    void isNewThreadChanged();
    void isRefreshingChanged();
    void hasMessagesChanged();
    void conversationChanged();
    void shareViewModelChanged();
    void selectTextModelChanged();

private:
    void follow(const CoordinatorPtr &coordinator);
    void setRefreshing(bool value);
    void setHasMessages(bool value);
    std::optional<Tarvik::Message> shownMessage(const QString &messageId) const;
    static QCoro::Task<void> reload(QPointer<ConversationViewModel> self,
                                    std::shared_ptr<Tarvik::ConversationRepository> repository,
                                    Tarvik::Conversation conversation,
                                    Platform::TaskSlot::Generation generation, Logging::Log log);

    Dependencies dependencies_;
    TypingGreeting *logo_;
    bool isNewThread_ = true;
    bool isRefreshing_ = false;
    bool hasMessages_ = false;
    CoordinatorPtr coordinator_;
    std::optional<QString> reloadedId_;
    // The latest reload; an older one that ends leaves isRefreshing alone.
    Platform::TaskSlot reload_;
    QPointer<ConversationMessages> cachedMessages_;
    QString cachedMessagesConversationId_;
    QPointer<ShareMessageViewModel> cachedShare_;
    QString cachedShareMessageId_;
    bool shared_ = false;
    QPointer<SelectTextSheetModel> selectText_;
    Platform::Subscription contextCoordinator_;
    Platform::Subscription contextNewThread_;
    Platform::Subscription messages_;
};

inline constexpr Platform::Key<ConversationViewModel::Factory> conversationViewModelFactoryKey{
    "conversationViewModelFactory"};
inline constexpr Platform::Key<ConversationViewModel::ShareViewModelFactory> shareViewModelFactoryKey{
    "shareViewModelFactory"};

} // namespace Vantrel
