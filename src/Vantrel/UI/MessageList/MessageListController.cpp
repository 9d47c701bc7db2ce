/*
 * Turns conversation state and messages into scroll requests for the attached list, and works out
 * the button after the last message. setState and setMessages share state_ and the list's lock: a
 * new state can lock the list again, while new messages move it only if it is still locked. Hints
 * and focus requests go out as signals after a delay, and a scroll to one message waits until the
 * view has been shown.
 */
#include "Vantrel/UI/MessageList/MessageListController.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/Spawn.h"

#include <QPointer>
#include <QQuickItem>
#include <QRandomGenerator>

namespace Vantrel {

using Tarvik::ConversationState;
using Tarvik::MessageList;

MessageListController::MessageListController(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies)) {
    // bounded(101) excludes its limit, so the draw runs from 0 to 100.
    if (!dependencies_.drawPercent)
        dependencies_.drawPercent = [] { return int(QRandomGenerator::global()->bounded(101)); };
}

MessageListController::~MessageListController() {
    lifetime_.request_stop();
}

// ListScroller is no QObject, hence the cross cast. Null or an object of another kind detaches the
// present list.
void MessageListController::attachScroller(QObject *scroller) {
    scroller_ = dynamic_cast<ListScroller *>(scroller);
    scrollerObject_ = scroller_ ? scroller : nullptr;
}

void MessageListController::setState(const ConversationState &state) {
    state_ = state;
    switch (state.kind()) {
    case ConversationState::Kind::receivingResponse:
        break;
    // This locks the list even if the user had scrolled away, so the setMessages that follows
    // finds a lock and moves on to lastItemTop while a reply is awaited.
    case ConversationState::Kind::awaitingResponse:
    case ConversationState::Kind::erroredOut:
        // The error row itself comes with the list's model, which follows the same state.
        lockScroll(ScrollLock::bottom, ScrollAnimation::list);
        break;
    case ConversationState::Kind::ready:
        checkNewChatHint();
        break;
    }
}

void MessageListController::setMessages(const MessageList &messages) {
    if (messages == messages_)
        return;
    // Taken before the new messages are stored, as it decides the animation at the end.
    const bool wasEmpty = messages_.isEmpty();
    messages_ = messages;
    // Done before the early return, because the button has to be right without a list or a lock as
    // well.
    updateTrailingItem();
    ListScroller *list = scroller();
    if (!list || !list->lock())
        return; // the user scrolled away: nothing follows the messages
    // While a reply is arriving neither case below applies, so the present lock is sent again and
    // the list stays with it as the text grows.
    std::optional<ScrollLock> lock = list->lock();
    if (state_.kind() == ConversationState::Kind::awaitingResponse)
        lock = ScrollLock::lastItemTop;
    else if (state_.kind() == ConversationState::Kind::erroredOut)
        lock = ScrollLock::bottom;
    // A list filled from empty jumps into place; later changes move in the quick animation.
    lockScroll(lock, wasEmpty ? ScrollAnimation::none : ScrollAnimation::quick);
}

void MessageListController::updateTrailingItem() {
    TrailingItem item = TrailingItem::None;
    if (!messages_.isEmpty()) {
        const Tarvik::Message &last = messages_.last();
        // Continue wins over Stop: a last message that can be continued and is also incomplete
        // gets the Continue button.
        if (last.canBeContinued)
            item = TrailingItem::ContinueButton;
        else if (!last.isComplete)
            item = TrailingItem::StopButton;
    }
    if (item == trailingItem_)
        return;
    trailingItem_ = item;
    emit trailingItemChanged();
}

// A list locked elsewhere, or not at all, keeps its position.
void MessageListController::contentWillResize() {
    if (scroller() && scroller()->lock() == ScrollLock::bottom)
        lockScroll(ScrollLock::bottom, ScrollAnimation::list);
}

void MessageListController::stop() {
    if (!messages_.isEmpty() && dependencies_.stopReply)
        dependencies_.stopReply();
}

void MessageListController::continueLastMessage() {
    if (!messages_.isEmpty() && dependencies_.continueReply)
        dependencies_.continueReply(messages_.last());
}

void MessageListController::checkNewChatHint() {
    if (messages_.isEmpty())
        return;
    if (dependencies_.hasPerformedNewChatSlide && dependencies_.hasPerformedNewChatSlide())
        return;
    if (dependencies_.composerHasText && dependencies_.composerHasText())
        return;
    // A draw equal to hintLimit still passes.
    if (dependencies_.drawPercent() > hintLimit)
        return;
    Platform::spawn(after(hintDelay, &MessageListController::newChatHintRequested));
}

QCoro::Task<void> MessageListController::after(std::chrono::milliseconds delay,
                                               void (MessageListController::*signal)()) {
    // The controller may be deleted during the wait, so everything needed is copied into the
    // coroutine beforehand and self is checked before any member is touched again.
    QPointer<MessageListController> self(this);
    const auto clock = dependencies_.clock;
    const std::stop_token stop = lifetime_.get_token();
    co_await clock->sleep(delay, stop);
    if (!self)
        co_return;
    emit(self->*signal)();
}

void MessageListController::lockScroll(std::optional<ScrollLock> lock, ScrollAnimation animation) {
    if (ListScroller *list = scroller())
        list->lockScroll(lock, animation);
}

void MessageListController::shown() {
    if (readyToScroll_)
        return;
    QPointer<MessageListController> self(this);
    Platform::postToMain([self] {
        // Several calls of shown() can each post before the first one runs; the later ones end
        // here.
        if (!self || self->readyToScroll_)
            return;
        self->readyToScroll_ = true;
        emit self->readyToScrollChanged();
        // The pending id is cleared as it is taken, so it is served once.
        if (auto id = std::exchange(self->pendingScrollId_, std::nullopt))
            self->performScrollTo(*id);
    });
}

// An id already served or waiting is ignored, so setting the same value again doesn't pull the
// user back. Before the view is shown a newer id replaces the waiting one: after A and then B,
// only B is scrolled to.
void MessageListController::scrollToMessage(const QString &id) {
    if (id.isEmpty() || id == lastScrolledId_ || id == pendingScrollId_)
        return;
    if (!readyToScroll_) {
        pendingScrollId_ = id;
        return;
    }
    performScrollTo(id);
}

void MessageListController::performScrollTo(const QString &id) {
    lastScrolledId_ = id;
    // Stays -1 for an unknown id, with which the list only drops its lock.
    int index = -1;
    for (qsizetype i = 0; i < messages_.size(); ++i) {
        if (messages_.at(i).id == id) {
            index = int(i);
            break;
        }
    }
    if (ListScroller *list = scroller())
        list->scrollToRow(index);
}

void MessageListController::requestFocus() {
    Platform::spawn(after(focusDelay, &MessageListController::focusServed));
}

void MessageListController::edgeSwipeRecognised(Edge edge) {
    if (edge == Edge::Left)
        emit historyRequested(true);
    else if (dependencies_.requestNewThread)
        dependencies_.requestNewThread();
}

namespace {
// The first item that lays text out, children before their parent.
QQuickItem *firstTextItem(QQuickItem *item) {
    // Depth first, so a text item nested in another one wins over its parent. Text items are
    // recognised by having positionToRectangle, not by their class.
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = firstTextItem(child))
            return found;
    }
    return item->metaObject()->indexOfMethod("positionToRectangle(int)") >= 0 ? item : nullptr;
}
} // namespace

void MessageListController::rowShown(int row, QQuickItem *rowItem, QQuickItem *view) {
    if (!rowItem || !view || !dependencies_.cursorEvents || row < 0 || row >= messages_.size())
        return;
    // Only the typing indicator, a null message, is reported, and only while the conversation is
    // short.
    if (!messages_.at(row).isNull() || messages_.size() >= cursorEventMessageLimit)
        return;
    rowItem->polish();
    QQuickItem *text = firstTextItem(rowItem);
    if (!text)
        return;
    // Stays null if the call fails, and then nothing is sent.
    QRectF first;
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
    if (first.isNull())
        return;
    // One composed character wide: the indicator's glyph.
    QRectF next;
    // The caret's place after the first character marks that character's right edge: with carets
    // at x 0 and x 9 the rectangle spans 0 to 9. If the second caret isn't further right, the
    // first rectangle keeps its own width.
    QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, next), Q_ARG(int, 1));
    if (next.x() > first.x())
        first.setRight(next.x());
    dependencies_.cursorEvents->send({text->mapRectToItem(view, first), view, text});
}

} // namespace Vantrel
