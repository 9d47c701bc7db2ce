#pragma once
// What the lines of a growing text tell about its blocks, beyond the parser's own result: where a
// closed block ends, whether a line can still join a list, go on with a paragraph or close a code
// fence, and the content of a list item read as a document of its own. Internal to the module.
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

struct cmark_node;

namespace TVKMarkdown::detail {

// Start offsets of the lines of text, split as the parser splits them (\n, \r\n or \r). The last
// line is the one not complete yet (empty when the text ends with a line break).
std::vector<qsizetype> lineStarts(QStringView text);
bool isBlank(QStringView line);

// Whether a line that is not complete yet is, or could still become, an item of list.
bool couldContinue(cmark_node *list, QStringView line);
// Whether a line that is not complete yet already starts an item of list, whatever follows: its
// marker in the first column, a space, and a letter or digit, so that it can become neither a
// thematic break nor an underline nor an empty item. The item before it has ended.
bool startsItemOf(cmark_node *list, QStringView line);

// The first line after a closed block, or 0 when not known; firstLine: the first line the text
// after the cut starts on.
int lineAfter(cmark_node *block, int firstLine);

// The content of a list item whose lines are text (from the item's first line to the end), as the
// parser reads it: each line without the item's indentation (`column` characters); nothing when its
// lines no longer allow that.
struct ItemContent {
    QString text;
    // A last line of spaces left nothing: it could only add a line to an HTML block the content
    // ends in.
    bool blankLineLeftOut = false;
};
std::optional<ItemContent> itemContent(QStringView text, int column);
// The same for lines that go on with content: appends theirs to it. `fromFirstLine`: text starts
// with the item's first line. False when a line does not allow it (content is then of no use).
bool appendItemContent(ItemContent &content, QStringView text, int column, bool fromFirstLine);

// A line of a block quote nested `depth` deep (its line break included) as the innermost quote's
// content: the line without the `depth` marks that open it, each ">" with one space or none and not
// indented. Nothing when the line lacks them, or holds a tab or a task box where the parser would
// count columns from the start of the line. A last line still being written (not `complete`) that holds fewer
// marks and nothing else adds nothing to the content: empty.
std::optional<QStringView> quoteLineContent(QStringView line, int depth, bool complete);
// The lines of text as content of such a quote, the last one still being written.
std::optional<QString> quoteContent(QStringView text, int depth);

// Whether a line after a paragraph's lines goes on with the paragraph.
bool continuesParagraph(QStringView line);
// Whether a line after the rows of a table over the cell cap goes on with it, as one more row.
bool continuesTable(QStringView line);

// The size of text in UTF-8, as the parser reads it.
qsizetype utf8Length(QStringView text);

// Where the characters a paragraph shows end in its text: before the white space and line breaks it
// ends in, which the parser drops at the paragraph's end.
qsizetype shownEnd(QStringView paragraph);
// The end of a paragraph from `shownEnd` on, plain, with the white space the parser keeps: each line
// break as one, without the spaces and tabs around it; none at the end.
QString plainTail(QStringView tail);

// Whether a line closes a fenced code block opened by `length` of `marker`.
bool closesFence(QStringView line, QChar marker, int length);
// Whether a content line of a fenced code block opened `indent` spaces in reads as it is, but for
// its indentation.
bool takenAsItIs(QStringView line, int indent);
// A content line of such a block, without the indentation that comes off.
QStringView fenceContent(QStringView line, int indent);

} // namespace TVKMarkdown::detail
