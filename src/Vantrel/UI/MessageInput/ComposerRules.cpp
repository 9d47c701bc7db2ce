/*
 * Pure functions from the composer's inputs to what it shows and does, with no state of their own.
 * Most build on hasText and sendEnabled, so the send button, the voice button and the trailing
 * item cannot disagree about whether there is something to send.
 */
#include "Vantrel/UI/MessageInput/ComposerRules.h"

#include <cmath>

namespace Vantrel::ComposerRules {

// Line breaks and tabs count as space too, so a text of blank lines cannot be sent.
bool hasText(const QString &text) {
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

bool sendEnabled(const QString &text, bool loading) {
    return hasText(text) && !loading;
}

bool voiceButtonShown(const QString &text, bool loading, bool voiceInputEnabled) {
    return voiceInputEnabled && !hasText(text) && !loading;
}

bool fullScreenButtonShown(const QString &text, bool loading, int visibleLines) {
    return hasText(text) && !loading && visibleLines >= 3;
}

bool progressShown(bool loading, bool screenReaderRunning) {
    return loading && !screenReaderRunning;
}

bool trailingItemResets(const QString &text, bool loading) {
    return sendEnabled(text, loading);
}

int visibleLines(double height, double safeAreaInsets, double textInsets, double lineHeight) {
    // Written as a negation so that NaN is turned away along with zero and negative heights.
    if (!(lineHeight > 0))
        return 0;
    // A height of 100 with insets of 20 and 16 and lines of 20 gives 64 / 20 = 3.2, so 3 whole
    // lines.
    const double lines = (height - safeAreaInsets - textInsets) / lineHeight;
    return lines > 0 ? static_cast<int>(std::trunc(lines)) : 0;
}

Look look(bool focused, bool receivingExternalInput, const QString &text, bool historyEnabled) {
    const QString background = historyEnabled ? QStringLiteral("transparent") : QStringLiteral("black");
    // The order matters: external input wins while focused, and its missing opacity tells the
    // caller to keep the last one. The next case tests for an empty text, not a blank one, so a
    // single space keeps the bordered look without focus.
    if (focused && receivingExternalInput)
        return {QStringLiteral("AccentColor"), 2, background, std::nullopt, false};
    if (!focused && text.isEmpty())
        return {QStringLiteral("transparent"), 1,
                historyEnabled ? QStringLiteral("BackgroundInputDeselected") : QStringLiteral("black"), 0.8,
                true};
    return {QStringLiteral("InputMessageBorder"), 1, background, 0.3, false};
}

Palette palette(bool historyEnabled) {
    if (historyEnabled)
        return {QStringLiteral("AppForeground"), QStringLiteral("AppForeground"),
                QStringLiteral("SystemGray"), QStringLiteral("AppForeground")};
    const QString white = QStringLiteral("white");
    return {white, white, white, white};
}

ReturnAction returnAction(bool composing, bool modified, bool sendEnabled) {
    // Composing comes first: Return then belongs to the input method, even with a modifier held. A
    // modified Return breaks the line whether or not sending is possible.
    if (composing)
        return ReturnAction::passToEditor;
    if (modified)
        return ReturnAction::lineBreak;
    return sendEnabled ? ReturnAction::send : ReturnAction::swallow;
}

} // namespace Vantrel::ComposerRules
