/*
 * Reads a streaming reply to a screen reader user sentence by sentence. While the reader runs,
 * messages and conversation states are combined and the last message goes to announce, which cuts
 * off the sentences not yet taken and queues them. One sentence is handed over at a time;
 * announcementFinished brings the next. Moving focus off the send button drops the rest of the
 * current reply.
 */
#include "Vantrel/ConversationObservers/AnnouncementConversationObserver.h"

#include <QTextBoundaryFinder>

namespace Vantrel {

// The views point into text, which must outlive them. From offset 0, "Hi. You" gives "Hi. " and
// "You"; trailing spaces stay, so the sizes add up to the text's length.
QList<QStringView> sentencesFrom(QStringView text, qsizetype offset) {
    QList<QStringView> sentences;
    const QStringView rest = text.sliced(offset);
    if (rest.isEmpty())
        return sentences;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, rest.data(), rest.size());
    qsizetype start = 0;
    for (auto end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        sentences.append(rest.sliced(start, end - start));
        start = end;
    }
    return sentences;
}

AnnouncementConversationObserver::AnnouncementConversationObserver(
    ObservedConversation conversation, std::shared_ptr<Platform::Session::ScreenReader> screenReader)
    : conversation_(std::move(conversation))
    , screenReader_(std::move(screenReader)) {}

void AnnouncementConversationObserver::start() {
    screenReaderStatusChanged();
    // A repeated start checks the reader again but must not connect twice, or each signal would be
    // handled twice.
    if (handlersConnected_)
        return;
    handlersConnected_ = true;
    using Platform::Session::ScreenReader;
    connect(screenReader_.get(), &ScreenReader::runningChanged, this,
            [this] { screenReaderStatusChanged(); });
    connect(screenReader_.get(), &ScreenReader::announcementFinished, this,
            [this](const QString &text) { announcementFinished(text); });
    connect(screenReader_.get(), &ScreenReader::focusChanged, this, [this](const QString &identifier) {
        setSendButtonFocused(identifier == QLatin1String(sendButtonIdentifier));
    });
}

void AnnouncementConversationObserver::stop() {
    if (messageSubscription_.isActive())
        stopListening();
}

void AnnouncementConversationObserver::screenReaderStatusChanged() {
    if (screenReader_->isRunning())
        observeMessages();
    else if (messageSubscription_.isActive())
        stopListening();
}

void AnnouncementConversationObserver::observeMessages() {
    if (messageSubscription_.isActive())
        return;
    using State = Tarvik::ConversationState;
    // Each state with the one before it.
    auto previous = std::make_shared<std::optional<State>>();
    // The previous state lives in a shared pointer made anew for each subscription, so listening
    // again starts without one.
    auto states = conversation_.statePublisher.map([previous](const State &state) {
        auto pair = std::pair(state, *previous);
        *previous = state;
        return pair;
    });
    messageSubscription_ = Platform::combineLatest(conversation_.messagesPublisher, states)
                               .subscribe(this, [this](const auto &value) {
                                   const auto &[messages, states] = value;
                                   const auto &[state, before] = states;
                                   // The state before counts too: the reply's last text may arrive
                                   // when streaming has just ended.
                                   const bool streaming =
                                       state.isStreaming() || (before && before->isStreaming());
                                   if (streaming && !messages.isEmpty())
                                       announce(messages.last());
                               });
}

void AnnouncementConversationObserver::stopListening() {
    messageSubscription_.cancel();
    currentMessageId_.reset();
    forgetProgress();
    announcementQueue_.clear();
}

void AnnouncementConversationObserver::forgetProgress() {
    processedEnd_ = 0;
}

void AnnouncementConversationObserver::announce(const Tarvik::Message &message) {
    // Later updates of a reply already finished or dropped stay silent.
    if (finishedMessageId_ == message.id)
        return;
    // A reply first seen complete was never followed, so it is not read out.
    if (message.isComplete && currentMessageId_ != message.id)
        return;
    if (message.role == Tarvik::Message::Role::user)
        return;
    const QString text = message.text();
    if (text == Tarvik::Message::typingIndicator())
        return;
    if (currentMessageId_ != message.id) {
        currentMessageId_ = message.id;
        forgetProgress();
    }
    // A text rewritten shorter than what was taken has nothing new.
    if (processedEnd_ > text.size())
        processedEnd_ = text.size();
    // "One. Tw" queues "One." and moves processedEnd_ to 5; when "One. Two." arrives complete,
    // only "Two." is left.
    auto sentences = sentencesFrom(text, processedEnd_);
    // The last sentence of an unfinished reply may still grow.
    if (!message.isComplete && !sentences.isEmpty())
        sentences.removeLast();
    for (const auto sentence : sentences) {
        // Counts the untrimmed length, blank sentences included, to stay an index into the text.
        processedEnd_ += sentence.size();
        const QString trimmed = sentence.trimmed().toString();
        if (trimmed.isEmpty())
            continue;
        announcementQueue_.append(trimmed);
        // A size of one means nothing was waiting for the reader; otherwise announcementFinished
        // gets to this sentence in turn.
        if (announcementQueue_.size() == 1)
            screenReader_->announce(trimmed);
    }
    if (message.isComplete) {
        finishedMessageId_ = message.id;
        currentMessageId_.reset();
        forgetProgress();
    }
}

void AnnouncementConversationObserver::announcementFinished(const QString &text) {
    // An announcement from elsewhere, or one whose queue has been cleared, must not advance the
    // queue.
    if (announcementQueue_.isEmpty() || announcementQueue_.first() != text)
        return;
    announcementQueue_.removeFirst();
    if (!announcementQueue_.isEmpty())
        screenReader_->announce(announcementQueue_.first());
}

void AnnouncementConversationObserver::setSendButtonFocused(bool focused) {
    const bool left = isSendButtonFocused_ && !focused;
    isSendButtonFocused_ = focused;
    if (!left || !currentMessageId_)
        return;
    // Marked as finished so that the reply's further text is ignored. Focus leaving while no reply
    // is followed changes nothing here.
    finishedMessageId_ = std::exchange(currentMessageId_, std::nullopt);
    forgetProgress();
    announcementQueue_.clear();
}

} // namespace Vantrel
