#pragma once
// The list or table a streamed text ends in, while it grows: its finished items or rows are compiled
// once and kept, and only the open ones are parsed again. Internal to the module.
#include "TVKMarkdown/MarkdownVisitor.h"

#include <QSet>

#include <memory>
#include <optional>

namespace TVKMarkdown::detail {

class BlockStream;

class OpenList {
public:
    // `begin`: where the list starts in the text; `depth`: the lists around it.
    OpenList(cmark_node *list, qsizetype begin, int depth);
    ~OpenList();

    qsizetype begin() const { return begin_; }
    // Labels the finished items' links could name.
    const QSet<QByteArray> &labels() const { return labels_; }

    // Whether list, the first block of a later parse of the text after the finished items, goes on
    // with this list.
    bool continuedBy(cmark_node *list) const;
    // Appends the list's items as the document walk makes them to `out`, its own separator left
    // out; the items of continuation from index `open` on are the ones not finished yet. Appended
    // rather than returned: the finished items join `out` without a list of their own to copy.
    void appendItems(const MarkdownVisitor &visitor, cmark_node *continuation, int open, MarkdownItems &out);
    // The same when the only open item is the last one and its own items are known.
    void appendItems(const MarkdownVisitor &visitor, const MarkdownItems &lastItem, MarkdownItems &out);
    void finish(const MarkdownVisitor &visitor, cmark_node *item, QStringView source);

    // The last item, followed as a document of its own while its lines stay inside it: where its
    // content starts on each line, and the content's stream.
    struct FollowedItem {
        int column = 0;
        std::unique_ptr<BlockStream> content;
        // A complete line's content is the same whatever follows it: of the lines read so far,
        // those the content's stream may read again (from `readFrom` in the content on), and where
        // the first line not read yet starts after the item's start.
        QString readLines;
        qsizetype readFrom = 0;
        qsizetype unreadLine = 0;
        // The content of the last line as the last update passed it on: the content grew unless it
        // changed.
        QString lastLine;
    };
    void follow(const MarkdownVisitor &visitor, int column);
    FollowedItem *followed() { return followed_ ? &*followed_ : nullptr; }
    void stopFollowing() { followed_.reset(); }

private:
    // A list nested past MarkdownVisitor::kMaxNesting shows its items as they are, one after the
    // other, as the walk renders it.
    bool flattened() const { return depth_ >= MarkdownVisitor::kMaxNesting; }
    void appendMarked(const MarkdownVisitor &visitor, const QList<MarkdownItems> &open, MarkdownItems &out);

    bool ordered_ = false;
    int start_ = 1;
    int delimiter_ = 0;
    int depth_ = 0;
    qsizetype begin_ = 0;
    std::optional<FollowedItem> followed_;
    QList<MarkdownItems> finished_; // none kept for a flattened list: marked_ holds them
    QSet<QByteArray> labels_;
    // The marked text of the finished items and the layout it was marked with (an ordered list's
    // marker width grows with its last number); of a flattened list, the finished items joined.
    std::optional<MarkdownVisitor::ListLayout> layout_;
    std::optional<bool> rightToLeft_; // of the first item, once finished
    MarkdownItems marked_;
};

class OpenTable {
public:
    // `preamble`: the header and delimiter lines, parsed again before the open rows.
    OpenTable(cmark_node *table, QString preamble, qsizetype begin);

    qsizetype begin() const { return begin_; }
    const QString &preamble() const { return preamble_; }
    const QSet<QByteArray> &labels() const { return labels_; }

    // Whether table, parsed from the preamble and the open rows, is this table.
    bool continuedBy(cmark_node *table) const;
    // Whether the table with `openRows` more rows holds more cells than a table may.
    bool overCap(qsizetype openRows) const;
    // The table; the rows of continuation from index `open` on are the ones not finished yet.
    MarkdownItems items(cmark_node *continuation, int open) const;
    void finish(cmark_node *row, QStringView source);

private:
    QString preamble_;
    qsizetype begin_ = 0;
    MarkdownTable::Head head_;
    QList<MarkdownTable::Row> finished_;
    QSet<QByteArray> labels_;
};

} // namespace TVKMarkdown::detail
