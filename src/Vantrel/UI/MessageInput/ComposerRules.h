#pragma once
// The composer's decisions as plain functions of its state: which buttons show, the field's look in
// each state and with history off, how many lines the field shows, and what Return does. The
// composer's model and its tests use the same functions. Any thread.
#include <QMetaType>
#include <QString>

#include <optional>

namespace Vantrel::ComposerRules {

// Whether the text counts as something to send. Text of only white space (spaces, tabs, line
// breaks) counts as empty for the buttons: sending it would post a blank prompt. What the field
// draws (the placeholder, the unfocused look) still follows whether it holds any character at all.
bool hasText(const QString &text);

bool sendEnabled(const QString &text, bool loading);
// voiceInputEnabled is the owner's answer; an owner that does not say counts as enabled.
bool voiceButtonShown(const QString &text, bool loading, bool voiceInputEnabled);
bool fullScreenButtonShown(const QString &text, bool loading, int visibleLines);
bool progressShown(bool loading, bool screenReaderRunning);
// A custom trailing item (a Stop button) gives way to the send button whenever sending is possible.
bool trailingItemResets(const QString &text, bool loading);

// Whole lines of the field's font that fit in the field's height, once the safe area and the text's
// insets are taken off; 0 for a font without height.
int visibleLines(double height, double safeAreaInsets, double textInsets, double lineHeight);

// The placeholder shows exactly when the field holds no character.
inline bool placeholderShown(const QString &text) {
    return text.isEmpty();
}

// Colours by the names of the design system's palette; "transparent", "black" and "white" are plain.
struct Look {
    QString border;
    double borderWidth = 1;
    QString background;
    // Nothing when the placeholder keeps the opacity it has.
    std::optional<double> placeholderOpacity;
    // Whether a change into this look animates (over 0.3 s) when the change is animated.
    bool animates = false;
    bool operator==(const Look &) const = default;
};
Look look(bool focused, bool receivingExternalInput, const QString &text, bool historyEnabled);

struct Palette {
    QString text;
    QString placeholder;
    QString voiceTint;
    QString progress;
    bool operator==(const Palette &) const = default;
};
Palette palette(bool historyEnabled);

// What Return does: nothing of ours while an input method is composing (it commits its word), a
// line break with any modifier (Shift or Ctrl), and otherwise a send, or nothing at all when sending
// is not possible.
enum class ReturnAction { passToEditor, lineBreak, send, swallow };
ReturnAction returnAction(bool composing, bool modified, bool sendEnabled);

} // namespace Vantrel::ComposerRules

Q_DECLARE_METATYPE(Vantrel::ComposerRules::Look)
Q_DECLARE_METATYPE(Vantrel::ComposerRules::ReturnAction)
