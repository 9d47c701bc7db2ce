#include "TVKMarkdown/BlockLines.h"

#include "TVKMarkdown/MarkdownDocument.h"

#include <cmark-gfm.h>
// The node structure the package installs for extensions: a bullet list's marker character.
#include <cmark-gfm/node.h>

#include <algorithm>

namespace TVKMarkdown::detail {

namespace {

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Whether an HTML block is of the kinds that run to an end marker rather than to a blank line (a
// script, pre, style or textarea element, a comment, a processing instruction, a declaration, a
// CDATA section), read from its first line: the parser keeps no kind once the block is closed.
bool runsToMarker(cmark_node *html) {
    const QString literal = literalOf(html).trimmed().toLower();
    if (literal.startsWith(QLatin1String("<!")) || literal.startsWith(QLatin1String("<?")))
        return true;
    for (const char *tag : {"<script", "<pre", "<style", "<textarea"}) {
        const QLatin1String name(tag);
        if (literal.startsWith(name) && (literal.size() == name.size() || literal.at(name.size()).isSpace() ||
                                         literal.at(name.size()) == QLatin1Char('>')))
            return true;
    }
    return false;
}

// Whether a tab lies in the marks and indentation at the start of a line: where it reaches depends
// on the line's column, which differs between the item and its content.
bool tabInIndentation(QStringView line) {
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            return true;
        if (!QStringView(u" >-+*.)0123456789").contains(c))
            return false;
    }
    return false;
}

// Whether a line holds "[ ]", "[x]" or "[X]" anywhere, in one pass.
bool holdsTaskBox(QStringView line) {
    for (qsizetype at = 0; at + 2 < line.size(); ++at) {
        if (line[at] == QLatin1Char('[') && line[at + 2] == QLatin1Char(']') &&
            QStringView(u" xX").contains(line[at + 1]))
            return true;
    }
    return false;
}

} // namespace

// Start offsets of the lines of text, split as the parser splits them (\n, \r\n or \r). The last
// line is the one not complete yet (empty when the text ends with a line break).
std::vector<qsizetype> lineStarts(QStringView text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            starts.push_back(i + 1);
    }
    return starts;
}

bool isBlank(QStringView line) {
    for (const QChar c : line) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// Whether a line that is not complete yet is, or could still become, an item of list: a bullet of
// the list's kind followed by a space (or nothing yet), or a number of up to nine digits with the
// list's delimiter after it (or nothing yet).
bool couldContinue(cmark_node *list, QStringView line) {
    if (cmark_node_get_list_type(list) == CMARK_BULLET_LIST) {
        const QChar bullet = QLatin1Char(char(list->as.list.bullet_char));
        return !line.isEmpty() && line[0] == bullet && (line.size() == 1 || isSpaceOrTab(line[1]));
    }
    qsizetype digits = 0;
    while (digits < line.size() && line[digits].isDigit() && line[digits].unicode() < 0x80)
        ++digits;
    if (digits == 0 || digits > 9)
        return false;
    if (digits == line.size())
        return true;
    const QChar delimiter =
        cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM ? QLatin1Char(')') : QLatin1Char('.');
    return line[digits] == delimiter && (digits + 1 == line.size() || isSpaceOrTab(line[digits + 1]));
}

bool startsItemOf(cmark_node *list, QStringView line) {
    qsizetype marker = 0; // the marker's end
    while (marker < line.size() && marker < 10 && !isSpaceOrTab(line[marker]))
        ++marker;
    if (marker == 0 || !couldContinue(list, line.left(marker + 1)))
        return false;
    qsizetype content = marker;
    while (content < line.size() && line[content] == QLatin1Char(' '))
        ++content;
    return content > marker && content < line.size() && line[content].isLetterOrNumber();
}

// The first line after a closed block. The parser's end lines are not exact: one line short for an
// HTML block that its own end marker closed, the line that closed it for a setext heading; where the
// next block starts bounds it. 0 when not known (a paragraph a table was carved from has no
// position).
int lineAfter(cmark_node *block, int firstLine) {
    const int start = cmark_node_get_start_line(block);
    int after = cmark_node_get_end_line(block) + 1;
    if (kindOf(block) == NodeKind::HtmlBlock && runsToMarker(block))
        ++after;
    else if (kindOf(block) == NodeKind::Heading && block->as.heading.setext)
        --after;
    if (cmark_node *next = cmark_node_next(block); next && cmark_node_get_start_line(next) >= firstLine)
        after = qMin(after, cmark_node_get_start_line(next));
    return start >= firstLine && after > start ? after : 0;
}

// The content of a list item whose lines are text (from the item's first line to the end), as the
// parser reads it: each line without the item's indentation (`column` characters), a blank line
// less indented without any of its white space. A last line of spaces that leaves nothing is lost
// so: it can only add a line to an open HTML block, which the caller checks. Nothing when a line holds
// something else in those columns (a line that has left the item, a lazy continuation), when tabs could reach
// differently, when the item starts empty (and so ends at a blank line), or when its first line could hold a
// task box.
bool appendItemContent(ItemContent &content, QStringView text, int column, bool fromFirstLine) {
    const std::vector<qsizetype> starts = lineStarts(text);
    for (size_t index = 0; index < starts.size(); ++index) {
        const bool last = index + 1 == starts.size();
        const bool first = index == 0 && fromFirstLine;
        const qsizetype end = last ? text.size() : starts[index + 1];
        const QStringView line = text.mid(starts[index], end - starts[index]);
        qsizetype indent = 0;
        while (indent < column && indent < line.size() && line[indent] == QLatin1Char(' '))
            ++indent;
        if (isBlank(line) && indent < column) {
            if (first || line.contains(QLatin1Char('\t')))
                return false;
            content.text += line.mid(indent);
            content.blankLineLeftOut = last && indent > 0;
            continue;
        }
        // After the marker line (whose marker and spaces take the columns), only indented lines.
        if (!first && indent < column)
            return false;
        const QStringView rest = line.mid(column);
        // The parser looks for a task box from the start of the marker line, where the item's own
        // marker stands: a box anywhere on it is left to the whole parse.
        if (first &&
            (line.left(column).contains(QLatin1Char('\t')) || rest.trimmed().isEmpty() || holdsTaskBox(rest)))
            return false;
        if (column % 4 != 0 && tabInIndentation(rest))
            return false;
        content.text += rest;
        content.blankLineLeftOut = last && !line.isEmpty() && rest.isEmpty();
    }
    return true;
}

std::optional<ItemContent> itemContent(QStringView text, int column) {
    ItemContent content;
    content.text.reserve(text.size());
    if (!appendItemContent(content, text, column, true))
        return std::nullopt;
    return content;
}

std::optional<QStringView> quoteLineContent(QStringView line, int depth, bool complete) {
    qsizetype at = 0;
    for (int mark = 0; mark < depth; ++mark) {
        if (at < line.size() && line[at] == QLatin1Char('>')) {
            ++at;
            if (at < line.size() && line[at] == QLatin1Char(' '))
                ++at;
            continue;
        }
        // A line of marks alone matches the quotes it reaches and is blank there: it closes the
        // blocks inside them, which shows nothing until a complete line says more.
        if (!complete && at == line.size())
            return QStringView();
        return std::nullopt;
    }
    // The parser also looks for a task box where it counts from the start of the line.
    const QStringView rest = line.sliced(at);
    if (tabInIndentation(rest) || rest.contains(u"[ ]") || rest.contains(u"[x]") || rest.contains(u"[X]"))
        return std::nullopt;
    return rest;
}

std::optional<QString> quoteContent(QStringView text, int depth) {
    const std::vector<qsizetype> starts = lineStarts(text);
    QString content;
    content.reserve(text.size());
    for (size_t index = 0; index < starts.size(); ++index) {
        const bool last = index + 1 == starts.size();
        const qsizetype end = last ? text.size() : starts[index + 1];
        const std::optional<QStringView> line =
            quoteLineContent(text.mid(starts[index], end - starts[index]), depth, !last);
        if (!line)
            return std::nullopt;
        content += *line;
    }
    return content;
}

// Whether a line after a paragraph's lines goes on with the paragraph. A line that begins a block
// does so in its first characters, but for the lines made only of these marks (a thematic break, a
// setext underline, a table's delimiter row), which are left to the whole parse.
bool continuesParagraph(QStringView line) {
    const QStringView head = line.left(256);
    const bool onlyMarks =
        std::all_of(head.begin(), head.end(), [](QChar c) { return QStringView(u" \t-=*_|:").contains(c); });
    if (onlyMarks)
        return false;
    const DocumentPtr probe = parseMarkdown("x\n" + head.toUtf8());
    cmark_node *paragraph = cmark_node_first_child(probe.get());
    return paragraph && !cmark_node_next(paragraph) && kindOf(paragraph) == NodeKind::Paragraph;
}

// A table over the cell cap is parsed narrowed to one column, so a one-column table is where a
// line's place is decided: a line as long as it is, since a row and a block start differ anywhere.
bool continuesTable(QStringView line) {
    if (isBlank(line))
        return false;
    const DocumentPtr probe = parseMarkdown("| a |\n|-|\n" + line.toUtf8());
    cmark_node *table = cmark_node_first_child(probe.get());
    if (!table || cmark_node_next(table) || kindOf(table) != NodeKind::Table)
        return false;
    cmark_node *header = cmark_node_first_child(table);
    cmark_node *row = header ? cmark_node_next(header) : nullptr;
    return row && !cmark_node_next(row);
}

namespace {

bool isWhiteSpace(QChar c) {
    return isSpaceOrTab(c) || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

qsizetype utf8Length(QStringView text) {
    qsizetype length = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < 0x80) {
            ++length;
        } else if (c < 0x800) {
            length += 2;
        } else if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            length += 4;
            ++at;
        } else {
            length += 3;
        }
    }
    return length;
}

qsizetype shownEnd(QStringView paragraph) {
    qsizetype end = paragraph.size();
    while (end > 0 && isWhiteSpace(paragraph[end - 1]))
        --end;
    return end;
}

QString plainTail(QStringView tail) {
    QString plain;
    plain.reserve(tail.size());
    const std::vector<qsizetype> starts = lineStarts(tail);
    for (size_t index = 0; index < starts.size(); ++index) {
        const bool last = index + 1 == starts.size();
        QStringView line = tail.mid(starts[index], (last ? tail.size() : starts[index + 1]) - starts[index]);
        while (!line.isEmpty() && isWhiteSpace(line.back()))
            line.chop(1);
        // The first line goes on with the shown text: its spaces are kept.
        if (index > 0) {
            plain += QLatin1Char('\n');
            while (!line.isEmpty() && isSpaceOrTab(line.front()))
                line = line.mid(1);
        }
        plain += line;
    }
    plain.truncate(shownEnd(plain));
    return plain;
}

// Whether a line closes a fenced code block: up to three spaces, then at least as many of the
// fence's characters as opened it, then only spaces or tabs.
bool closesFence(QStringView line, QChar marker, int length) {
    qsizetype at = 0;
    while (at < 3 && at < line.size() && line[at] == QLatin1Char(' '))
        ++at;
    qsizetype run = 0;
    while (at + run < line.size() && line[at + run] == marker)
        ++run;
    return run >= length && isBlank(line.mid(at + run));
}

// Whether a content line of a fenced code block reads as it is, but for its indentation: no
// carriage return or NUL, which the parser turns into something else, and no tab where indentation
// comes off, which counts by columns.
bool takenAsItIs(QStringView line, int indent) {
    if (line.contains(u'\r') || line.contains(QChar(0)))
        return false;
    for (qsizetype at = 0;
         indent > 0 && at < line.size() && (line[at] == QLatin1Char(' ') || line[at] == QLatin1Char('\t'));
         ++at) {
        if (line[at] == QLatin1Char('\t'))
            return false;
    }
    return true;
}

// A content line of a fenced code block opened `indent` spaces in: up to that much indentation
// comes off.
QStringView fenceContent(QStringView line, int indent) {
    qsizetype at = 0;
    while (at < indent && at < line.size() && line[at] == QLatin1Char(' '))
        ++at;
    return line.mid(at);
}

} // namespace TVKMarkdown::detail
