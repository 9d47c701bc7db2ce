#include "Vantrel/UI/Intents/InlineMarkdown.h"

#include <algorithm>

namespace Vantrel {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

qsizetype runOf(QStringView text, QChar c) {
    qsizetype n = 0;
    while (n < text.size() && text[n] == c)
        ++n;
    return n;
}

// At least three markers and nothing else but blanks: a thematic break, and for - and = also a
// setext heading's underline.
bool isRule(QStringView line, QChar marker) {
    qsizetype markers = 0;
    for (const QChar c : line) {
        if (c == marker)
            ++markers;
        else if (!isBlank(c))
            return false;
    }
    return markers >= 3;
}

// A run of markers and then only blanks: under a line of text, a setext heading's underline.
bool isUnderline(QStringView line, QChar marker) {
    const qsizetype n = runOf(line, marker);
    return n > 0 && std::all_of(line.begin() + n, line.end(), isBlank);
}

// A table's delimiter row: pipes, dashes, colons and blanks, with a dash and a pipe.
bool isDelimiterRow(QStringView line) {
    bool dash = false;
    bool pipe = false;
    for (const QChar c : line) {
        if (c == u'-')
            dash = true;
        else if (c == u'|')
            pipe = true;
        else if (c != u':' && !isBlank(c))
            return false;
    }
    return dash && pipe;
}

// "<scheme:…>" or "<name@host>" is an inline autolink; any other tag at a line's start may open an
// HTML block.
bool isAutolink(QStringView line) {
    const qsizetype close = line.indexOf(u'>');
    if (close < 0)
        return false;
    const QStringView inner = line.mid(1, close - 1);
    return !inner.isEmpty() && std::none_of(inner.begin(), inner.end(), isBlank) &&
           (inner.contains(u':') || inner.contains(u'@'));
}

// Where a backslash goes before the line's first characters so they open no block: the positions
// within the line (after its indentation).
QList<qsizetype> blockOpeners(QStringView line) {
    if (line.isEmpty())
        return {};
    const QChar first = line[0];
    const auto blankAt = [&line](qsizetype at) { return at >= line.size() || isBlank(line[at]); };
    // Every marker of a delimiter row or a rule, which also keeps the typography from turning its
    // dashes into en and em dashes.
    const auto each = [&line](auto isMarker) {
        QList<qsizetype> markers;
        for (qsizetype i = 0; i < line.size(); ++i)
            if (isMarker(line[i]))
                markers << i;
        return markers;
    };
    if (isDelimiterRow(line))
        return each([](QChar c) { return c == u'|' || c == u'-'; });
    if (first == u'#') {
        const qsizetype n = runOf(line, first);
        return n <= 6 && blankAt(n) ? QList<qsizetype>{0} : QList<qsizetype>{};
    }
    if (first == u'>' || (first == u'<' && !isAutolink(line)))
        return {0};
    if (((first == u'-' || first == u'=') && isUnderline(line, first)) ||
        ((first == u'-' || first == u'*' || first == u'_') && isRule(line, first)))
        return each([first](QChar c) { return c == first; });
    if (first == u'-' || first == u'+' || first == u'*')
        return blankAt(1) ? QList<qsizetype>{0} : QList<qsizetype>{};
    if (first == u'`' || first == u'~') {
        // A fence: each of its markers, so no shorter run of them is left to open inline code.
        const qsizetype n = runOf(line, first);
        QList<qsizetype> markers;
        for (qsizetype i = 0; n >= 3 && i < n; ++i)
            markers << i;
        return markers;
    }
    qsizetype digits = 0;
    while (digits < line.size() && digits < 10 && line[digits].isDigit())
        ++digits;
    if (digits > 0 && digits <= 9 && digits < line.size() && (line[digits] == u'.' || line[digits] == u')') &&
        blankAt(digits + 1))
        return {digits};
    return {};
}

} // namespace

QString inlineOnlyMarkdown(const QString &text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const auto lines = QStringView(text).split(u'\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l > 0)
            out += u'\n';
        const QStringView line = lines[l];
        qsizetype indent = 0;
        for (; indent < line.size() && isBlank(line[indent]); ++indent)
            out += line[indent] == u'\t' ? QString(4, QChar::Nbsp) : QString(QChar::Nbsp);
        const QStringView rest = line.mid(indent);
        // An indented line starts with a no-break space, which opens no block.
        const QList<qsizetype> escapes = indent > 0 ? QList<qsizetype>{} : blockOpeners(rest);
        qsizetype from = 0;
        for (const qsizetype at : escapes) {
            out += rest.mid(from, at - from);
            out += u'\\';
            from = at;
        }
        out += rest.mid(from);
    }
    return out;
}

void InlineMarkdown::setContent(const QString &content) {
    if (content == content_)
        return;
    content_ = content;
    markdown_ = inlineOnlyMarkdown(content);
    emit contentChanged();
}

} // namespace Vantrel
