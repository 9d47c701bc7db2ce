/*
 * Scans UTF-16 text for its first strongly directional character and reduces the answer to yes or
 * no, with left to right when nothing decides.
 */
#include "TVKMarkdown/TextDirection.h"

#include <QChar>

namespace TVKMarkdown {

std::optional<bool> strongDirection(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i].unicode();
        // A character beyond U+FFFF takes two units, so the pair is joined before its class is
        // looked up, and ++i steps over the low half.
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(scalar)) {
        case QChar::DirL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        // Digits, spaces and punctuation decide nothing: "12 " before a Hebrew letter is passed
        // over, and the letter answers true.
        default:
            break;
        }
    }
    return std::nullopt;
}

bool isRightToLeft(QStringView text) {
    return strongDirection(text).value_or(false);
}

bool firstTextIsRightToLeft(const MarkdownItems &items) {
    for (const auto &item : items) {
        if (const StyledText *text = item.text()) {
            // Only the first text item decides; reading it run by run stops at the first strong
            // character without building its whole plain text.
            std::optional<bool> direction;
            text->forEachRun([&direction](QStringView run, const SharedAttributes &) {
                // forEachRun has no early exit, so later runs are still visited but not scanned.
                if (!direction)
                    direction = strongDirection(run);
            });
            return direction.value_or(false);
        }
    }
    return false;
}

} // namespace TVKMarkdown
