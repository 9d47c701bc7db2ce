#pragma once
// The emulator's assistant: replies, titles and suggestions derived deterministically from the prompt,
// so a test can predict them and a demo still reads like a real answer. Replies are Markdown with every
// construct the client renders: styled paragraphs with links, lists, a quote, a table and code blocks in
// two languages.
#include <QString>
#include <QStringList>

namespace Emulator {

class Assistant {
public:
    // variant tells regenerated replies to the same prompt apart.
    static QString reply(const QString &prompt, int variant = 0);
    // What "continue" appends to a reply that stopped early.
    static QString continuation(const QString &prompt);
    static QString title(const QString &prompt);
    static QStringList suggestions(const QString &prompt, int count);
};

} // namespace Emulator
