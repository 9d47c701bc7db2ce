#pragma once
// The render model: the ordered list of items (text, table, code, image) compiled from Markdown,
// the operations that build such lists without two text items side by side, and the table model.
#include "TVKMarkdown/StyledText.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace TVKMarkdown {

struct MarkdownTable {
    struct Cell {
        QString text; // the cell's plain text, inline code between backquotes
        // Where in text the backquotes around inline code stand, in order.
        QList<qsizetype> codeMarks;
        bool operator==(const Cell &) const = default;

        // The text as a table view shows it: inline code without its backquotes.
        QString shownText() const;
    };
    struct Row {
        QList<Cell> cells;
        bool operator==(const Row &) const = default;
    };
    struct Head {
        QList<Cell> cells;
        bool operator==(const Head &) const = default;
    };
    struct Body {
        QList<Row> rows;
        bool operator==(const Body &) const = default;
    };

    Head head;
    Body body;
    bool operator==(const MarkdownTable &) const = default;
};

// The table's plain text for copying: one line per row, cells joined by ",". A cell holding a comma,
// a double quote or a line break is quoted (doubling its quotes), so the lines stay a valid
// comma-separated table.
QString commaSeparatedText(const MarkdownTable &table);

struct MarkdownCode {
    QString code;
    std::optional<QString> language; // absent when the block names none
    bool operator==(const MarkdownCode &) const = default;
};

struct MarkdownImage {
    QUrl url;
    std::optional<QString> title;
    bool operator==(const MarkdownImage &) const = default;
};

struct MarkdownItem {
    std::variant<StyledText, MarkdownTable, MarkdownCode, MarkdownImage> value;

    // The styled text of a text item; nothing for the other cases.
    const StyledText *text() const { return std::get_if<StyledText>(&value); }
    bool isText() const { return value.index() == 0; }
    bool isImage() const { return value.index() == 3; }
    // Items compare equal by value, so an incremental compile can be checked against a full one.
    bool operator==(const MarkdownItem &) const = default;
};

using MarkdownItems = QList<MarkdownItem>;

// The compiled items. A streamed reply's result is made of the items kept from earlier updates,
// shared and not copied, and the items of the part compiled again; items() joins them.
class MarkdownResult {
public:
    MarkdownResult() = default;
    explicit MarkdownResult(MarkdownItems items)
        : kept_(std::move(items)) {}
    MarkdownResult(MarkdownItems kept, MarkdownItems rest, qsizetype unchanged)
        : kept_(std::move(kept))
        , rest_(std::move(rest))
        , unchanged_(unchanged) {}

    MarkdownItems items() const { return rest_.isEmpty() ? kept_ : kept_ + rest_; }
    void setItems(MarkdownItems items) {
        kept_ = std::move(items);
        rest_.clear();
        unchanged_ = 0;
    }
    qsizetype size() const { return kept_.size() + rest_.size(); }
    const MarkdownItem &at(qsizetype index) const {
        return index < kept_.size() ? kept_.at(index) : rest_.at(index - kept_.size());
    }
    // How many leading items are those of the previous update's result, unchanged: a view that shows
    // that result compares only the items after them.
    qsizetype unchangedCount() const { return unchanged_; }

private:
    MarkdownItems kept_;
    MarkdownItems rest_;
    qsizetype unchanged_ = 0;
};

// Adds text at the end, concatenated onto a trailing text item.
void appendText(MarkdownItems &list, const StyledText &text);
// The first item, then the further items, each text item that follows a text item joined onto it.
MarkdownItems appendMerging(MarkdownItem first, const MarkdownItems &rest);
// Appends a child's items in one step (appendMerging of the list's last item and the child's items).
void appendItems(MarkdownItems &list, const MarkdownItems &child);

} // namespace TVKMarkdown

Q_DECLARE_METATYPE(TVKMarkdown::MarkdownItem)
