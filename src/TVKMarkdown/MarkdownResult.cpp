/*
 * Writes tables as comma-separated text and joins item lists. The joining functions look only at
 * the list's last item: a text that meets a text extends it, and anything else becomes a new item.
 */
#include "TVKMarkdown/MarkdownResult.h"

#include <QStringList>

namespace TVKMarkdown {

namespace {

QString csvField(const QString &text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Double the inner quotes before adding the outer pair, or the outer ones would be doubled
    // too: a "b" becomes "a ""b""".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QList<MarkdownTable::Cell> &cells) {
    QStringList fields;
    fields.reserve(cells.size());
    for (const auto &cell : cells)
        fields.append(csvField(cell.text));
    return fields.join(QLatin1Char(','));
}

} // namespace

// Copies the stretches between marks, so the marks must ascend and lie within text. For a `b` c
// with marks 2 and 4, it joins "a ", "b" and " c".
QString MarkdownTable::Cell::shownText() const {
    if (codeMarks.isEmpty())
        return text;
    QString shown;
    shown.reserve(text.size() - codeMarks.size());
    qsizetype from = 0;
    for (qsizetype mark : codeMarks) {
        shown += QStringView(text).mid(from, mark - from);
        from = mark + 1;
    }
    shown += QStringView(text).mid(from);
    return shown;
}

QString commaSeparatedText(const MarkdownTable &table) {
    QStringList rows;
    rows.reserve(table.body.rows.size());
    for (const auto &row : table.body.rows)
        rows.append(csvLine(row.cells));
    // Cells are written from text, so inline code keeps its backquotes in the copy. A table
    // without body rows still ends with the break after its header.
    return csvLine(table.head.cells) + QLatin1Char('\n') + rows.join(QLatin1Char('\n'));
}

MarkdownItems appendMerging(MarkdownItem first, const MarkdownItems &rest) {
    MarkdownItems list;
    list.reserve(1 + rest.size());
    list.append(std::move(first));
    for (const auto &item : rest) {
        if (item.isText() && list.last().isText())
            std::get<StyledText>(list.last().value).append(*item.text());
        else
            list.append(item);
    }
    return list;
}

void appendItems(MarkdownItems &list, const MarkdownItems &child) {
    if (child.isEmpty())
        return;
    if (list.isEmpty()) {
        // The child is taken as it is, so two texts already side by side in it would stay apart.
        list = child;
        return;
    }
    // Same outcome as appendMerging(last, child) appended back, without copying the list.
    for (const auto &item : child) {
        if (item.isText() && list.last().isText())
            std::get<StyledText>(list.last().value).append(*item.text());
        else
            list.append(item);
    }
}

void appendText(MarkdownItems &list, const StyledText &text) {
    if (!list.isEmpty() && list.last().isText())
        std::get<StyledText>(list.last().value).append(text);
    else
        list.append(MarkdownItem{text});
}

} // namespace TVKMarkdown
