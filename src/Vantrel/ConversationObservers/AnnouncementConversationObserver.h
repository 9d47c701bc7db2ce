#pragma once
// Reads a growing reply aloud while a screen reader runs: each finished sentence once, one after the
// other, the last one when the reply completes. Moving the reader's focus off the composer's send
// button stops that reply for good; turning the reader off stops listening, and turning it on again
// reads a still-streaming reply from its start. User messages and the typing placeholder are never
// read. Sentences are split only from the end of the last one taken, so each streamed event costs
// the unfinished tail, not the whole text. Main thread.
#include "Platform/Reactive/Subscription.h"
#include "Platform/Session/ScreenReader.h"
#include "Tarvik/ConversationObserver.h"
#include "Tarvik/Message.h"
#include "Vantrel/ConversationObservers/ObservedConversation.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace Vantrel {

// The identifier the composer gives its send button.
inline constexpr const char *sendButtonIdentifier = "MessageComposer.SendButton";

// The sentences of text from offset on, each with its surrounding spaces and line breaks.
QList<QStringView> sentencesFrom(QStringView text, qsizetype offset);

class AnnouncementConversationObserver final : public QObject, public Tarvik::ConversationObserver {
public:
    AnnouncementConversationObserver(ObservedConversation conversation,
                                     std::shared_ptr<Platform::Session::ScreenReader> screenReader);

    void start() override;
    void stop() override;

private:
    void screenReaderStatusChanged();
    void observeMessages();
    void stopListening();
    void announce(const Tarvik::Message &message);
    void announcementFinished(const QString &text);
    void setSendButtonFocused(bool focused);
    void forgetProgress();

    ObservedConversation conversation_;
    std::shared_ptr<Platform::Session::ScreenReader> screenReader_;
    // Where the last sentence taken of the current message ends.
    qsizetype processedEnd_ = 0;
    QStringList announcementQueue_;
    std::optional<QString> currentMessageId_;
    std::optional<QString> finishedMessageId_;
    Platform::Subscription messageSubscription_;
    bool isSendButtonFocused_ = false;
    bool handlersConnected_ = false;
};

} // namespace Vantrel
