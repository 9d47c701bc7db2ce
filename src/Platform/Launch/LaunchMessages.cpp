/*
 * Cuts a message into lines that end with a backslash while it goes on, and joins such lines
 * again, holding the unfinished message between calls.
 */
#include "Platform/Launch/LaunchMessages.h"

#include <stdexcept>
#include <string>

namespace Platform {

QByteArray LaunchMessages::frame(QByteArrayView message, qsizetype maxLine) {
    if (message.contains('\n'))
        throw std::logic_error("a launch message must not hold a line break");
    // A piece and its backslash fill a line at most.
    const qsizetype piece = maxLine - 1;
    QByteArray lines;
    lines.reserve(message.size() + 2 * (message.size() / piece) + 3);
    // With maxLine 4 a piece is 3 bytes: "abcdef" goes as "abc\" and "def", while "abc" is not
    // cut.
    while (message.size() > piece) {
        lines += message.first(piece);
        lines += "\\\n";
        message = message.sliced(piece);
    }
    lines += message;
    // Otherwise the reader would take the message's own backslash for a continuation; it removes
    // just one per line.
    if (message.endsWith('\\'))
        lines += "\\\n";
    lines += '\n';
    return lines;
}

std::optional<QByteArray> LaunchMessageReader::add(QByteArrayView line) {
    const auto refuse = [this] {
        return LaunchMessageError("a message is longer than " + std::to_string(maxMessage_) + " bytes");
    };
    if (refused_)
        throw refuse();
    const bool goesOn = line.endsWith('\\');
    const QByteArrayView part = goesOn ? line.chopped(1) : line;
    // Compared before appending, so partial_ never grows past maxMessage_.
    if (part.size() > maxMessage_ - partial_.size()) {
        // Nothing of it is kept: what follows is never read into a message again.
        refused_ = true;
        partial_ = QByteArray();
        throw refuse();
    }
    partial_ += part;
    if (goesOn)
        return std::nullopt;
    return std::exchange(partial_, QByteArray());
}

} // namespace Platform
