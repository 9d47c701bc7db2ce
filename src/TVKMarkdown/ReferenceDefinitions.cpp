#include "TVKMarkdown/ReferenceDefinitions.h"

#include "TVKMarkdown/MarkdownDocument.h"

#include <QStringList>

namespace TVKMarkdown::detail {

namespace {

// A label is at most this long; longer bracketed text is no label.
constexpr qsizetype kMaxLabelLength = 999;

bool isAsciiPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Text the parser reads back unchanged from a destination in angle brackets or a title in double
// quotes: punctuation backslash-escaped, white space and control characters as numeric character
// references (so nothing is trimmed and the line does not break), everything else as it is.
QByteArray escaped(const QByteArray &text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiPunctuation(c)) {
            out += '\\';
            out += c;
        } else if (byte <= 0x20 || byte == 0x7F) {
            out += "&#" + QByteArray::number(byte) + ';';
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray definitionLine(const QByteArray &label, const ReferenceDefinition &definition) {
    QByteArray line = '[' + label + "]: <" + escaped(definition.url) + '>';
    if (!definition.title.isEmpty())
        line += " \"" + escaped(definition.title) + '"';
    return line + '\n';
}

// The innermost bracketed spans of source, with the marks of containers (quote markers and
// indentation) taken off their continuation lines.
QStringList bracketedSpans(QStringView source) {
    QStringList spans;
    qsizetype open = -1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\\') && i + 1 < source.size() && source.at(i + 1).unicode() < 0x80 &&
            isAsciiPunctuation(char(source.at(i + 1).unicode()))) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            open = i;
        } else if (c == QLatin1Char(']') && open >= 0) {
            const qsizetype length = i - open - 1;
            if (length > 0 && length <= kMaxLabelLength) {
                QString span = source.mid(open + 1, length).toString();
                for (qsizetype at = span.indexOf(QLatin1Char('\n')); at >= 0;
                     at = span.indexOf(QLatin1Char('\n'), at + 1)) {
                    qsizetype end = at + 1;
                    while (end < span.size() &&
                           (span.at(end) == QLatin1Char(' ') || span.at(end) == QLatin1Char('\t') ||
                            span.at(end) == QLatin1Char('>')))
                        ++end;
                    span.remove(at + 1, end - at - 1);
                }
                spans.append(span);
            }
            open = -1;
        }
    }
    return spans;
}

} // namespace

QByteArray definitionsSource(const ReferenceDefinitions &definitions) {
    if (definitions.isEmpty())
        return {};
    QByteArray source;
    for (auto it = definitions.cbegin(); it != definitions.cend(); ++it)
        source += definitionLine(it.key(), it.value());
    return source + '\n';
}

QSet<QByteArray> referenceLabels(QStringView source) {
    QStringList spans = bracketedSpans(source);
    if (spans.isEmpty())
        return {};
    // A long paragraph may name one link a thousand times: each span is read once.
    spans.removeDuplicates();
    // The parser normalizes labels (full case folding among it) as it records definitions: a
    // definition made of each span, each in a paragraph of its own, gives the spans' labels.
    QByteArray probe;
    for (const QString &span : spans)
        probe += '[' + span.toUtf8() + "]: x\n\n";
    const ReferenceDefinitions defined = parseDocument(probe).definitions;
    QSet<QByteArray> labels;
    for (auto it = defined.cbegin(); it != defined.cend(); ++it)
        labels.insert(it.key());
    return labels;
}

QSet<QByteArray> changedLabels(const ReferenceDefinitions &before, const ReferenceDefinitions &after) {
    QSet<QByteArray> changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()) || after.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changed.insert(it.key());
    }
    return changed;
}

} // namespace TVKMarkdown::detail
