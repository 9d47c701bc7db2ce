#pragma once
// The controller of one conversation's list: it follows the conversation's state and messages and
// turns each change into scroll decisions on the list (the end of the list after a load, the top
// of the reply while it is awaited and streams, the end again on an error), puts Stop or Continue
// into the composer's trailing slot, now and then hints at the new-chat slide when a reply ends,
// serves the screen's requests (scroll to a message once the list has shown, focus the composer a
// moment later) and turns the edge swipes into one request per gesture. The state is published
// before the messages of the same step, so a message change reads the state it belongs to.
// Main thread.
#include "Platform/Async/Clock.h"
#include "Tarvik/ConversationCoordinatorState.h"
#include "Tarvik/MessageList.h"
#include "Vantrel/UI/MessageList/CursorEvents.h"
#include "Vantrel/UI/MessageList/ListScroller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <stop_token>

namespace Vantrel {

class MessageListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with the messages view")
    Q_PROPERTY(TrailingItem trailingItem READ trailingItem NOTIFY trailingItemChanged)
    Q_PROPERTY(bool readyToScroll READ readyToScroll NOTIFY readyToScrollChanged)

public:
    enum class TrailingItem { None, ContinueButton, StopButton };
    Q_ENUM(TrailingItem)
    enum class Edge { Left, Right };
    Q_ENUM(Edge)

    struct Dependencies {
        // Through the view model's send gate.
        std::function<void(const Tarvik::Message &)> continueReply;
        std::function<void()> stopReply;
        std::function<void()> requestNewThread;
        // Whether the user has ever slid the composer into a new chat.
        std::function<bool()> hasPerformedNewChatSlide;
        // The composer's text, empty or not.
        std::function<bool()> composerHasText;
        // A whole number from 0 to 100, uniformly; by default the system's random source.
        std::function<int()> drawPercent;
        std::shared_ptr<Platform::Clock> clock;
        std::shared_ptr<CursorEvents> cursorEvents;
    };

    // A hint in 11 draws of 101 (0 to 10), a second after a reply ended.
    static constexpr int hintLimit = 10;
    static constexpr std::chrono::milliseconds hintDelay{1000};
    static constexpr std::chrono::milliseconds focusDelay{250};
    // The cursor event only for a conversation this short.
    static constexpr int cursorEventMessageLimit = 3;

    explicit MessageListController(Dependencies dependencies, QObject *parent = nullptr);
    ~MessageListController() override;

    // The list on screen, once there is one: an object that is a ListScroller (QML hands its adaptor in).
    // The view may go before this controller does (the view model keeps the controller), so the list is
    // followed only while that object lives.
    Q_INVOKABLE void attachScroller(QObject *scroller);

    // The view model's values, state first: the messages of a step read the state they belong to.
    void setState(const Tarvik::ConversationState &state);
    void setMessages(const Tarvik::MessageList &messages);
    const Tarvik::ConversationState &state() const { return state_; }
    const Tarvik::MessageList &messages() const { return messages_; }
    TrailingItem trailingItem() const { return trailingItem_; }
    bool readyToScroll() const { return readyToScroll_; }

    // The keyboard came up over the composer: the end of the conversation comes into view and the
    // list locks to it, whether or not the user had scrolled away.
    void pinToEnd() { lockScroll(ScrollLock::bottom, ScrollAnimation::list); }

    // A row's content is about to change its height (an image arrived): under the bottom lock the
    // end stays in view.
    Q_INVOKABLE void contentWillResize();

    // The Stop and Continue buttons of the trailing slot.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void continueLastMessage();

    // The list has been shown: on the next turn it is ready to scroll, and a pending scroll runs.
    Q_INVOKABLE void shown();
    // Brings the message into view, centred, dropping the lock; once per id (the screen's later
    // updates that still carry the same id do not drop the lock again). Waits until the list is ready.
    Q_INVOKABLE void scrollToMessage(const QString &id);
    // The screen asks for the composer's keyboard: focusServed() a quarter second later.
    Q_INVOKABLE void requestFocus();
    // An edge swipe the list recognised: once per gesture.
    Q_INVOKABLE void edgeSwipeRecognised(Edge edge);
    // The row is about to show. The typing indicator of a conversation of fewer than three messages
    // tells the cursor channel where its first character sits in view: the first text item among the
    // row's descendants (depth first, an item's children before the item).
    Q_INVOKABLE void rowShown(int row, QQuickItem *rowItem, QQuickItem *view);

signals:
    void trailingItemChanged();
    void readyToScrollChanged();
    void newChatHintRequested();
    void historyRequested(bool show);
    void focusServed();

private:
    void updateTrailingItem();
    void checkNewChatHint();
    void lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation);
    void performScrollTo(const QString &id);
    QCoro::Task<void> after(std::chrono::milliseconds delay, void (MessageListController::*signal)());

    // The attached list, or null once its object has gone.
    ListScroller *scroller() const { return scrollerObject_ ? scroller_ : nullptr; }

    Dependencies dependencies_;
    QPointer<QObject> scrollerObject_;
    ListScroller *scroller_ = nullptr;
    Tarvik::ConversationState state_;
    Tarvik::MessageList messages_;
    TrailingItem trailingItem_ = TrailingItem::None;
    bool readyToScroll_ = false;
    std::optional<QString> pendingScrollId_;
    std::optional<QString> lastScrolledId_;
    std::stop_source lifetime_;
};

} // namespace Vantrel
