#pragma once
// One conversation's row of the history list: its title as the coordinator's title state gives it,
// typed out when a generated title arrives, and the display text of its last message. Made and kept
// by the history's view model, one per conversation, so rows that come and go while scrolling find
// the title where it was. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Reactive/Subscription.h"
#include "Tarvik/ConversationCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Vantrel {

class HistoryCellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the history's view model")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY generatingChanged)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY lastMessageChanged)
    Q_PROPERTY(bool hasLastMessage READ hasLastMessage NOTIFY lastMessageChanged)

public:
    // The time between two characters of a typed title.
    static constexpr std::chrono::milliseconds typingStep{30};

    // Takes the coordinator's current values on a later turn (its publishers post them).
    HistoryCellViewModel(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator,
                         std::shared_ptr<Platform::Clock> clock, QObject *parent = nullptr);
    ~HistoryCellViewModel() override;

    // "New Chat" without a usable title, a single space while one is generated, the new title of a
    // rename at once, and a generated title one character per step with the typing dot after it.
    QString title() const { return title_; }
    // While a title is generated (the row shows a spinner).
    bool generating() const { return titleState_.kind() == Tarvik::TitleState::Kind::generating; }
    // The last message's display text, its leading and trailing line breaks removed.
    QString lastMessage() const { return lastMessage_.value_or(QString()); }
    bool hasLastMessage() const { return lastMessage_.has_value(); }

    const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator() const { return coordinator_; }

    // A text without its leading and trailing line breaks (other white space stays).
    static QString trimmedLineBreaks(const QString &text);

signals:
    void titleChanged();
    void generatingChanged();
    void lastMessageChanged();

private:
    void setTitleState(const Tarvik::TitleState &state);
    void setTitle(const QString &title, bool animated);
    void showTitle(const QString &text);
    static QCoro::Task<void> type(QPointer<HistoryCellViewModel> self, std::shared_ptr<Platform::Clock> clock,
                                  QString title, std::stop_token stop,
                                  Platform::TaskSlot::Generation generation);

    std::shared_ptr<Tarvik::ConversationCoordinator> coordinator_;
    std::shared_ptr<Platform::Clock> clock_;
    Tarvik::TitleState titleState_ = Tarvik::TitleState::empty();
    QString title_;
    std::optional<QString> lastMessage_;
    // The running typing; a newer title supersedes it.
    Platform::TaskSlot typing_;
    Platform::Subscription titleSubscription_;
    Platform::Subscription messagesSubscription_;
};

} // namespace Vantrel
