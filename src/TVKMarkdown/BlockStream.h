#pragma once
// BlockStream: the blocks of a document that grows at its end, compiled as it grows: a whole reply,
// or the content of a list item still being written (its lines without the item's indentation,
// which the parser reads as a document of its own). Blocks the parser has closed are compiled once
// and kept; the rest is parsed again on each update. Internal to the module; see
// StreamingMarkdownCompiler.h for the rules it keeps.
#include "TVKMarkdown/MarkdownVisitor.h"
#include "TVKMarkdown/ReferenceDefinitions.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <unordered_map>

namespace TVKMarkdown::detail {

class OpenList;
class OpenTable;

class BlockStream {
public:
    // listAncestors: 0 for a whole reply, else the lists around the item whose content this is.
    BlockStream(const MarkdownVisitor &visitor, int listAncestors);
    ~BlockStream();

    // A paragraph the reply ends in that grows past this many characters is styled no further while
    // it grows: its new text shows unstyled until it ends or the reply is finished.
    static constexpr qsizetype kLongParagraph = 32 * 1024;

    // A whole reply: exactly what a full compile of text gives, but for the unstyled end of a long
    // paragraph; `finished`: the reply is whole, so that paragraph is styled too.
    MarkdownResult update(const QString &text, bool finished);
    // The content of a list item: its items as the walk of the item makes them, or nothing when the
    // content holds a link reference definition, which only the whole reply's parse can place, or
    // when it must be parsed again from before `origin`. `text` is the content from `origin` on:
    // the lines before are complete and the same as the last update's. `grew`: whether the content
    // extends the last update's; the list around knows, so the content's stream keeps no copy.
    std::optional<MarkdownItems> updateContent(const QString &text, qsizetype origin, bool grew);
    // Of a list item's content: where the text the next update may read starts. A content that
    // follows a long item of its own reads only that item's new lines; when the item ends, the
    // content gives up and the list around parses the text again, so a list nested many levels
    // deep does not hold its lines at every level.
    qsizetype neededFrom() const;

    qsizetype committedLength() const { return committedText_.size(); }
    // How many characters the last update gave the parser, nested items' content among them.
    qsizetype parsedLength() const;

private:
    // The text an update reads: of an item's content only its end may be at hand, from `origin` on.
    // Only a parse from the cut may need more (see neededFrom); the rest reads after the origin.
    struct Text {
        QStringView held;
        qsizetype origin = 0;
        qsizetype size() const { return origin + held.size(); }
        QChar at(qsizetype index) const {
            Q_ASSERT(index >= origin);
            return held[index - origin];
        }
        // The text from `start` on, or `length` characters of it.
        QStringView from(qsizetype start, qsizetype length = -1) const {
            Q_ASSERT(start >= origin);
            return held.mid(start - origin, length);
        }
    };
    // An item's content that follows an item of its own whose lines read so far pass this many
    // characters keeps only the lines after them.
    static constexpr qsizetype kLongFollowedItem = 16 * 1024;
    using Blocks = QList<std::pair<NodeKind, MarkdownItems>>;
    // Top-level blocks kept compiled, with where their source lies in the kept text: a block is
    // compiled again from it when a definition its links could name changes.
    struct Piece {
        qsizetype begin = 0;
        qsizetype end = 0;
        Blocks blocks;
        QSet<QByteArray> labels;
        // What the kept items were before the piece joined them, to join it again from there.
        qsizetype committedBefore = 0;
        MarkdownItem lastBefore;
        qsizetype settledBefore = 0;
        std::optional<NodeKind> kindBefore;
        // A piece that is one text: where it lies in the kept text item it joined.
        qsizetype textItem = -1;
        qsizetype textStart = 0;
        qsizetype textLength = 0;
    };
    // Definitions, TextGone: an item's content that its list must parse instead (it holds
    // definitions, or its text after the cut is no longer at hand).
    enum class Step { Done, Again, Definitions, TextGone };

    bool isReply() const { return listAncestors_ == 0; }
    // Starts an update: afresh when the text does not extend the kept text, without what was
    // followed after the cut when it does not extend the last text (`grew`).
    void begin(const Text &text, bool grew);
    bool extendsCommittedText(const Text &text) const;
    void reset();
    void rewind(qsizetype to);
    void keepText(const Text &text, qsizetype to, bool mayHoldDefinitions);
    // The last kept item and the separator a block of kind next takes after it: the start of an update's
    // items for a block that is still open.
    MarkdownItems windowAfterCommitted(NodeKind next) const;
    void commit(NodeKind kind, MarkdownItems items);
    void joinPiece(Piece &piece);
    void addPiece(Piece piece);
    Blocks blocksOf(cmark_node *document) const;
    void recompilePieces(const QSet<QByteArray> &changed);
    // A kept piece compiled with `named`, the definitions in force that its links could name;
    // `opens`: the address each label's destination opens, found once for all pieces.
    Blocks compilePiece(qsizetype index, const ReferenceDefinitions &named,
                        QHash<QByteArray, std::optional<QUrl>> &opens);
    // Puts a piece's text, compiled again, in place of its old text in the last kept item; false
    // when the piece is not one text there.
    bool splicePiece(qsizetype index, const Blocks &blocks);
    // Appends the items of the open list or table to `out`.
    void appendOpenBlockItems(cmark_node *block, int open, MarkdownItems &out);
    // The window when the text after the cut is only the open list's last item, followed as a
    // document of its own; nothing when its lines no longer allow that.
    std::optional<MarkdownItems> followedLastItem(const Text &text);
    // The window when the text after the cut is only a long paragraph that goes on; nothing when a
    // line may have ended or changed it.
    std::optional<MarkdownItems> frozenParagraph(const Text &text);
    // The window when the text after the cut is only a fenced code block not closed yet; nothing
    // once a line closes it.
    std::optional<MarkdownItems> openFenceWindow(const Text &text);
    // The window when the text after the cut is only a block quote whose lines all open its
    // innermost quote; nothing once a line does not.
    std::optional<MarkdownItems> openQuoteWindow(const Text &text);
    // The complete lines after the cut when they hold only link reference definitions (or blank
    // lines) and the last line starts with a bracket: what the parser records of them, made once
    // for as long as they stay the same. Nothing when the rest is not so.
    struct DefinitionLines {
        qsizetype from = 0; // where they start: the cut
        QString prelude;    // the kept definitions they were parsed after
        QString source;
        bool onlyDefinitions = false;
        ReferenceDefinitions definitions; // with the kept ones
    };
    const DefinitionLines *definitionLinesBeforeLastLine(const Text &text);
    // One update: the items after the kept ones go to window_.
    Step step(const Text &text);

    const MarkdownVisitor &visitor_;
    const int listAncestors_;
    // In the destinations that mark the links to each label in a kept piece's parse: a reply cannot
    // write a link that passes for one (by entities, escapes or percent-encoding) without knowing it.
    const QByteArray markKey_;

    QString committedText_; // the text of the kept blocks (and finished items or rows), up to the cut
    QString lastText_;      // of a reply, the last update's text
    QList<Piece> pieces_;
    QHash<QByteArray, QList<qsizetype>> piecesByLabel_; // the pieces whose links could name a label
    // Where joining again must start: the first piece spliced into the kept items since they were
    // last joined. What the pieces after it saw before them holds its old text; its own view, taken
    // before it joined, is still true.
    qsizetype staleSnapshotsFrom_ = 0;
    MarkdownItems committed_; // the kept blocks' items, as the walk appends them, before clean-up
    std::optional<NodeKind> lastCommittedKind_; // decides the separator before the next block
    MarkdownItems settled_; // of a reply: clean-up of committed_[0 .. size-2], whose neighbours are final
    qsizetype unchangedSettled_ = 0;       // the leading settled items untouched since the last update
    ReferenceDefinitions keptDefinitions_; // defined in the kept text
    QString prelude_;                      // those as Markdown, parsed before the rest
    ReferenceDefinitions openDefinitions_; // defined in the rest, as of the last update
    std::unique_ptr<OpenList> openList_;
    std::unique_ptr<OpenTable> openTable_;
    MarkdownItems window_;          // the last update's items after the kept ones, the last kept one first
    QList<qsizetype> cappedTables_; // where the delimiter rows of tables over the cap start in the text
    qsizetype parsed_ = 0;          // characters parsed by the last update
    // The long paragraph the reply ends in: its items when it passed the size, where the characters
    // they show end in the text (the white space after them shows with the plain rest), and the
    // start of the first line not known yet to go on with it.
    // A paragraph past kMaxStyledParagraph shows as written, so its new text continues it exactly;
    // one not yet past it is parsed again once its text could be.
    struct LongParagraph {
        MarkdownItems styled;
        qsizetype styledEnd = 0;
        qsizetype uncheckedLine = 0;
        bool asWritten = false;
        qsizetype start = 0;        // where it starts in the text
        qsizetype checkedBytes = 0; // the UTF-8 size of its text before uncheckedLine
        bool tableSource = false;   // the source lines of a table over the cap: rows go on with it
    };
    std::optional<LongParagraph> longParagraph_;
    // The fenced code block the text ends in, not closed yet: its content lines are taken as they
    // are, so only the lines that could close it need the parser.
    struct OpenFence {
        QChar marker;
        int length = 0;
        int indent = 0;
        std::optional<QString> language;
        QString code;                // the complete content lines so far
        qsizetype uncheckedLine = 0; // the start of the first line not in `code` yet
    };
    std::optional<OpenFence> openFence_;
    // The block quote the text ends in, `depth` quotes each the only child of the one around it,
    // while every line opens them all: the innermost quote's content, its lines without those
    // marks, is parsed as a document of its own, and the quotes are made around its items. Quotes
    // nested thousands deep then cost no more than their content.
    struct OpenQuote {
        int depth = 0;
        QString content;             // of the complete lines so far
        qsizetype uncheckedLine = 0; // the start of the first line not in `content` yet
    };
    std::optional<OpenQuote> openQuote_;
    std::optional<DefinitionLines> definitionLines_;
    // A definition being written changes its destination with every update, and the pieces that
    // name it are compiled again each time. Which links find a definition depends only on which
    // labels are defined: a piece's parse for one set of them is kept, its links to them known by
    // destinations that mark them, and compiled again with the destinations and titles set anew.
    // Only short pieces, and so many, as a reply may name many labels in many pieces.
    struct PieceParse {
        QList<QByteArray> defined; // the labels defined for it, in order
        DocumentPtr document;
        QList<std::pair<cmark_node *, QByteArray>> links; // the links and images to them, by label
        // A piece of text alone, without custom link parsers: its items with the marks' addresses,
        // and those addresses by label, as the links open them.
        std::optional<Blocks> marked;
        QList<QUrl> markUrls;
    };
    static constexpr qsizetype kMaxPieceParses = 64;
    static constexpr qsizetype kMaxPieceParseBytes = 4096;
    std::unordered_map<qsizetype, PieceParse> pieceParses_; // by piece
};

} // namespace TVKMarkdown::detail
