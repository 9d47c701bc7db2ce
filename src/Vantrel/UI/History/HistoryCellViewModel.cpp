/*
 * Turns one conversation's title states and message lists into the strings its row shows. Each new
 * title state goes through setTitleState to setTitle, which shows the text at once or starts the
 * typing coroutine; both write through showTitle, which emits only on a real change. Message lists
 * skip that path and replace lastMessage_ directly.
 */
#include "Vantrel/UI/History/HistoryCellViewModel.h"

#include "Platform/Async/Error.h"
#include "Tarvik/Constants.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"

#include <QTextBoundaryFinder>

namespace Vantrel {

namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QString titleText(const Tarvik::TitleState &state) {
    switch (state.kind()) {
    case Tarvik::TitleState::Kind::updating:
    case Tarvik::TitleState::Kind::titled:
        return state.title();
    case Tarvik::TitleState::Kind::generating:
        return QStringLiteral(" ");
    case Tarvik::TitleState::Kind::unsupported:
    case Tarvik::TitleState::Kind::empty:
        break;
    }
    return Tarvik::Constants::DefaultConversationTitle;
}

} // namespace

// title_ is computed from titleState_, which works because the class declares titleState_ first
// and members are initialised in declaration order.
HistoryCellViewModel::HistoryCellViewModel(std::shared_ptr<Tarvik::ConversationCoordinator> coordinator,
                                           std::shared_ptr<Platform::Clock> clock, QObject *parent)
    : QObject(parent)
    , coordinator_(std::move(coordinator))
    , clock_(std::move(clock))
    , title_(titleText(titleState_)) {
    titleSubscription_ = coordinator_->titleStatePublisher().subscribe(
        this, [this](const Tarvik::TitleState &state) { setTitleState(state); });
    messagesSubscription_ =
        coordinator_->messagesPublisher().subscribe(this, [this](const Tarvik::MessageList &messages) {
            // An empty list gives nullopt, while a last message whose text trims to nothing gives
            // an empty string, so hasLastMessage still tells the two apart.
            lastMessage_ =
                messages.isEmpty()
                    ? std::nullopt
                    : std::optional<QString>(trimmedLineBreaks(MessageDisplay::displayText(messages.last())));
            emit lastMessageChanged();
        });
}

HistoryCellViewModel::~HistoryCellViewModel() {
    typing_.cancel();
}

// Two indexes close in from both ends before a single copy: "\n\nHi\n" gives first 2 and end 4, so
// mid(2, 2) returns "Hi". For a text of line breaks alone, first reaches end and the result is
// empty.
QString HistoryCellViewModel::trimmedLineBreaks(const QString &text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isLineBreak(text.at(first)))
        ++first;
    while (end > first && isLineBreak(text.at(end - 1)))
        --end;
    return text.mid(first, end - first);
}

void HistoryCellViewModel::setTitleState(const Tarvik::TitleState &state) {
    if (state == titleState_)
        return;
    // generating() reads titleState_, so the old answer has to be taken before the assignment
    // below.
    const bool wasGenerating = generating();
    // Only a title that arrives after its generation is typed; a rename shows at once.
    const bool animated = state.kind() == Tarvik::TitleState::Kind::titled &&
                          titleState_.kind() == Tarvik::TitleState::Kind::generating;
    titleState_ = state;
    setTitle(titleText(state), animated);
    if (generating() != wasGenerating)
        emit generatingChanged();
}

void HistoryCellViewModel::showTitle(const QString &text) {
    if (text == title_)
        return;
    title_ = text;
    emit titleChanged();
}

void HistoryCellViewModel::setTitle(const QString &title, bool animated) {
    // Cancelled on both paths, since a typing still running would otherwise overwrite a rename
    // with its next character.
    typing_.cancel();
    if (!animated) {
        showTitle(title);
        return;
    }
    showTitle(Tarvik::Message::typingIndicator());
    // title is captured by reference, so the lambda must run before setTitle returns; type takes
    // it by value and keeps its own copy across the sleeps.
    typing_.start([this, &title](std::stop_token stop, Platform::TaskSlot::Generation generation) {
        return type(this, clock_, title, std::move(stop), generation);
    });
}

// Types one grapheme per step: "Hey" shows the indicator alone, then "H" and "He" each followed by
// it, then plain "Hey" after three sleeps, 90 ms in all. It is static and holds a QPointer because
// the row may be destroyed during a sleep.
QCoro::Task<void> HistoryCellViewModel::type(QPointer<HistoryCellViewModel> self,
                                             std::shared_ptr<Platform::Clock> clock, QString title,
                                             std::stop_token stop,
                                             Platform::TaskSlot::Generation generation) {
    QString shown;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, title);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end != -1; end = characters.toNextBoundary()) {
        self->showTitle(shown + Tarvik::Message::typingIndicator());
        try {
            co_await clock->sleep(typingStep, stop);
        } catch (const Platform::CancelledError &) {
            // Leaves without touching self, which may already be gone when the cancellation came
            // from the destructor.
            co_return;
        }
        // A newer title may have taken over during the sleep: this typing then writes nothing.
        if (!self || !self->typing_.isCurrent(generation))
            co_return;
        shown += title.mid(start, end - start);
        start = end;
    }
    self->showTitle(title);
    self->typing_.finish(generation);
}

} // namespace Vantrel
