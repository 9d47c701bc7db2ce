#include "TVKMarkdown/BlockStream.h"

#include "TVKMarkdown/BlockLines.h"
#include "TVKMarkdown/InlineStyling.h"
#include "TVKMarkdown/MarkdownDocument.h"
#include "TVKMarkdown/OpenBlocks.h"

#include <QRandomGenerator>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
// The node structure the package installs for extensions: a bullet list's marker character, a list
// item's indentation.
#include <cmark-gfm/node.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace TVKMarkdown::detail {

namespace {

void sealLastText(MarkdownItems &items) {
    if (!items.isEmpty() && items.last().isText())
        std::get<StyledText>(items.last().value).seal();
}

// How many block quotes deep a quote goes while each is the only child of the one around it.
int quoteChainDepth(cmark_node *quote) {
    int depth = 1;
    for (cmark_node *child = cmark_node_first_child(quote);
         child && !cmark_node_next(child) && kindOf(child) == NodeKind::BlockQuote;
         child = cmark_node_first_child(child))
        ++depth;
    return depth;
}

} // namespace

BlockStream::BlockStream(const MarkdownVisitor &visitor, int listAncestors)
    : visitor_(visitor)
    , listAncestors_(listAncestors)
    , markKey_(QByteArray::number(QRandomGenerator::global()->generate64(), 36)) {}

BlockStream::~BlockStream() = default;

// An exact check, as a plain memory compare: the one cost of an update that grows with the text
// before the cut. Before the origin, an item's content is lines its list has read before.
bool BlockStream::extendsCommittedText(const Text &text) const {
    if (text.size() < committedText_.size())
        return false;
    if (text.origin >= committedText_.size())
        return true;
    return std::memcmp(text.held.data(), committedText_.constData() + text.origin,
                       size_t(committedText_.size() - text.origin) * sizeof(QChar)) == 0;
}

void BlockStream::reset() {
    longParagraph_.reset();
    openFence_.reset();
    openQuote_.reset();
    cappedTables_.clear();
    committedText_.clear();
    pieces_.clear();
    piecesByLabel_.clear();
    pieceParses_.clear();
    definitionLines_.reset();
    staleSnapshotsFrom_ = 0;
    committed_.clear();
    lastCommittedKind_.reset();
    settled_.clear();
    unchangedSettled_ = 0;
    keptDefinitions_.clear();
    prelude_.clear();
    openDefinitions_.clear();
    openList_.reset();
    openTable_.reset();
}

// Back to before the open list or table: it is parsed whole again.
void BlockStream::rewind(qsizetype to) {
    committedText_.truncate(to);
    openList_.reset();
    openTable_.reset();
}

// Grows the kept text to `to`. Definitions in it move to the kept ones.
void BlockStream::keepText(const Text &text, qsizetype to, bool mayHoldDefinitions) {
    const QStringView added = text.from(committedText_.size(), to - committedText_.size());
    if (mayHoldDefinitions) {
        // The rows of a table begun before are read after its header, as the parser reads them:
        // alone, a row such as "[r]: d" would pass for a definition.
        const QString header =
            openTable_ && committedText_.size() > openTable_->begin() ? openTable_->preamble() : QString();
        const ReferenceDefinitions found =
            parseDocument((prelude_ + header).toUtf8() + added.toUtf8()).definitions;
        bool grew = false;
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            if (!keptDefinitions_.contains(it.key())) {
                keptDefinitions_.insert(it.key(), it.value());
                openDefinitions_.remove(it.key());
                grew = true;
            }
        }
        if (grew)
            prelude_ = QString::fromUtf8(definitionsSource(keptDefinitions_));
    }
    committedText_ += added;
}

MarkdownItems BlockStream::windowAfterCommitted(NodeKind next) const {
    MarkdownItems window;
    if (!committed_.isEmpty())
        window.append(committed_.last());
    if (lastCommittedKind_) {
        if (auto separator = visitor_.separatorBetween(*lastCommittedKind_, next, listAncestors_))
            appendText(window, *separator);
    }
    return window;
}

void BlockStream::commit(NodeKind kind, MarkdownItems items) {
    const qsizetype settledBefore = qMax<qsizetype>(0, committed_.size() - 1);
    if (lastCommittedKind_) {
        if (auto separator = visitor_.separatorBetween(*lastCommittedKind_, kind, listAncestors_))
            appendText(committed_, *separator);
    }
    // Sealed, the kept text is shared by the items joined to it, not copied.
    for (auto &item : items) {
        if (item.isText())
            std::get<StyledText>(item.value).seal();
    }
    appendItems(committed_, items);
    sealLastText(committed_);
    lastCommittedKind_ = kind;
    // Items before the last have both neighbours for good now; their clean-up is final.
    if (isReply())
        trimAroundImagesAndDropEmpty(committed_, settledBefore, committed_.size() - 1, settled_);
}

void BlockStream::joinPiece(Piece &piece) {
    piece.committedBefore = committed_.size();
    piece.lastBefore = committed_.isEmpty() ? MarkdownItem{} : committed_.last();
    piece.settledBefore = settled_.size();
    piece.kindBefore = lastCommittedKind_;
    piece.textItem = -1;
    for (const auto &[kind, items] : piece.blocks) {
        const bool oneText = piece.blocks.size() == 1 && items.size() == 1 && items.first().isText();
        commit(kind, items);
        if (oneText) {
            piece.textItem = committed_.size() - 1;
            piece.textLength = items.first().text()->length();
            piece.textStart = committed_.last().text()->length() - piece.textLength;
        }
    }
}

bool BlockStream::splicePiece(qsizetype index, const Blocks &blocks) {
    Piece &piece = pieces_[index];
    if (piece.textItem < 0 || piece.textItem != committed_.size() - 1 || blocks.size() != 1 ||
        blocks.first().first != piece.blocks.first().first || blocks.first().second.size() != 1 ||
        !blocks.first().second.first().isText())
        return false;
    StyledText replacement = *blocks.first().second.first().text();
    replacement.seal();
    StyledText &kept = std::get<StyledText>(committed_.last().value);
    StyledText spliced = kept.mid(0, piece.textStart);
    spliced.append(replacement);
    spliced.append(kept.mid(piece.textStart + piece.textLength, kept.length()));
    spliced.seal();
    kept = std::move(spliced);
    // The pieces after it in the same text moved.
    const qsizetype moved = replacement.length() - piece.textLength;
    for (qsizetype later = index + 1; later < pieces_.size(); ++later) {
        if (pieces_.at(later).textItem == piece.textItem)
            pieces_[later].textStart += moved;
    }
    piece.textLength = replacement.length();
    piece.blocks = blocks;
    staleSnapshotsFrom_ = qMin(staleSnapshotsFrom_, index);
    return true;
}

void BlockStream::addPiece(Piece piece) {
    if (staleSnapshotsFrom_ == pieces_.size())
        ++staleSnapshotsFrom_;
    joinPiece(piece);
    // Only a reply's blocks are compiled again; an item's content is followed only without
    // definitions.
    if (isReply()) {
        piece.labels = referenceLabels(QStringView(committedText_).mid(piece.begin, piece.end - piece.begin));
        for (const QByteArray &label : std::as_const(piece.labels))
            piecesByLabel_[label].append(pieces_.size());
        pieces_.append(std::move(piece));
    }
}

// The top-level blocks of a parse, each with its items.
BlockStream::Blocks BlockStream::blocksOf(cmark_node *document) const {
    Blocks blocks;
    for (cmark_node *block = cmark_node_first_child(document); block; block = cmark_node_next(block))
        blocks.append({kindOf(block), visitor_.visit(block, false, listAncestors_)});
    return blocks;
}

BlockStream::Blocks BlockStream::compilePiece(qsizetype index, const ReferenceDefinitions &named,
                                              QHash<QByteArray, std::optional<QUrl>> &opens) {
    const Piece &piece = pieces_.at(index);
    const QByteArray source = QStringView(committedText_).mid(piece.begin, piece.end - piece.begin).toUtf8();
    if (source.size() > kMaxPieceParseBytes)
        return blocksOf(parseDocument(definitionsSource(named) + source).document.get());
    const QList<QByteArray> defined = named.keys();
    auto kept = pieceParses_.find(index);
    if (kept == pieceParses_.end() || kept->second.defined != defined) {
        if (kept == pieceParses_.end() && qsizetype(pieceParses_.size()) >= kMaxPieceParses)
            pieceParses_.clear();
        ReferenceDefinitions marked;
        QHash<QByteArray, QByteArray> labelOf;
        QList<QUrl> markUrls;
        for (qsizetype at = 0; at < defined.size(); ++at) {
            const QByteArray mark = "https://label-" + QByteArray::number(at) + '.' + markKey_ + ".invalid/";
            marked.insert(defined.at(at), ReferenceDefinition{mark, {}});
            labelOf.insert(mark, defined.at(at));
            const std::optional<QUrl> url = urlFrom(QString::fromLatin1(mark));
            if (url && isAllowedLinkUrl(*url))
                markUrls.append(*url);
        }
        PieceParse parse{defined,
                         parseDocument(definitionsSource(marked) + source, {}, ParseMemory::Heap).document,
                         {},
                         {},
                         {}};
        cmark_iter *iter = cmark_iter_new(parse.document.get());
        for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
            cmark_node *node = cmark_iter_get_node(iter);
            const cmark_node_type type = cmark_node_get_type(node);
            if (event == CMARK_EVENT_ENTER && (type == CMARK_NODE_LINK || type == CMARK_NODE_IMAGE)) {
                if (auto label = labelOf.constFind(QByteArray(cmark_node_get_url(node)));
                    label != labelOf.cend())
                    parse.links.append({node, *label});
            }
        }
        cmark_iter_free(iter);
        // Custom link parsers see each link's destination and title; without them a link's text is
        // styled the same whatever allowed address it opens, so a piece of text alone needs no walk
        // to open others: its marks' addresses are replaced.
        if (visitor_.styles().customLinkParsers.isEmpty() && markUrls.size() == defined.size()) {
            Blocks blocks = blocksOf(parse.document.get());
            const bool onlyText = std::all_of(blocks.cbegin(), blocks.cend(), [](const auto &block) {
                return std::all_of(block.second.cbegin(), block.second.cend(),
                                   [](const MarkdownItem &item) { return item.isText(); });
            });
            if (onlyText) {
                parse.marked = std::move(blocks);
                parse.markUrls = std::move(markUrls);
            }
        }
        kept = pieceParses_.insert_or_assign(index, std::move(parse)).first;
    }
    PieceParse &parse = kept->second;
    if (parse.marked) {
        QHash<QUrl, QUrl> replaced;
        for (qsizetype at = 0; at < defined.size(); ++at) {
            const QByteArray &label = defined.at(at);
            auto known = opens.constFind(label);
            if (known == opens.cend())
                known = opens.insert(label, urlFrom(QString::fromUtf8(named.value(label).url)));
            const std::optional<QUrl> &url = *known;
            if (!url || !isAllowedLinkUrl(*url)) {
                replaced.clear();
                break;
            }
            replaced.insert(parse.markUrls.at(at), *url);
        }
        if (replaced.size() == defined.size()) {
            Blocks blocks = *parse.marked;
            for (auto &block : blocks) {
                for (MarkdownItem &item : block.second)
                    std::get<StyledText>(item.value)
                        .transformAttributes([&replaced](TextAttributes &attributes) {
                            if (attributes.link)
                                attributes.link = replaced.value(*attributes.link, *attributes.link);
                        });
            }
            return blocks;
        }
    }
    for (const auto &[node, label] : std::as_const(parse.links)) {
        const ReferenceDefinition &definition = *named.constFind(label);
        cmark_node_set_url(node, definition.url.constData());
        cmark_node_set_title(node, definition.title.constData());
    }
    return blocksOf(parse.document.get());
}

// Compiles again the kept blocks whose links could name a changed definition, each with the
// definitions then in force that it could name.
void BlockStream::recompilePieces(const QSet<QByteArray> &changed) {
    ReferenceDefinitions inForce = openDefinitions_;
    inForce.insert(keptDefinitions_);             // a kept definition comes first in the reply
    QHash<QByteArray, std::optional<QUrl>> opens; // what each label's destination opens
    QList<qsizetype> affected;
    for (const QByteArray &label : changed)
        affected += piecesByLabel_.value(label);
    std::sort(affected.begin(), affected.end());
    affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
    qsizetype first = -1;
    for (const qsizetype index : std::as_const(affected)) {
        const Piece &piece = pieces_.at(index);
        ReferenceDefinitions named;
        for (const QByteArray &label : std::as_const(piece.labels)) {
            if (auto it = inForce.constFind(label); it != inForce.cend())
                named.insert(label, *it);
        }
        Blocks blocks = compilePiece(index, named, opens);
        // A piece that is one text of the last kept item takes its new text in place; others are
        // joined again, from the first of them on.
        if (first < 0 && splicePiece(index, blocks))
            continue;
        pieces_[index].blocks = std::move(blocks);
        if (first < 0)
            first = index;
    }
    if (first < 0)
        return;
    // What a piece joined after a splice saw before it is out of date: join again from the spliced
    // piece on.
    first = qMin(first, staleSnapshotsFrom_);
    const Piece &from = pieces_.at(first);
    committed_.resize(from.committedBefore);
    if (!committed_.isEmpty())
        committed_.last() = from.lastBefore;
    settled_.resize(from.settledBefore);
    unchangedSettled_ = qMin(unchangedSettled_, settled_.size());
    lastCommittedKind_ = from.kindBefore;
    for (qsizetype index = first; index < pieces_.size(); ++index)
        joinPiece(pieces_[index]);
    staleSnapshotsFrom_ = pieces_.size();
}

// The items of the block a growing list or table continues, its own separator left out.
void BlockStream::appendOpenBlockItems(cmark_node *block, int open, MarkdownItems &out) {
    if (openTable_)
        appendItems(out, openTable_->items(block, open));
    else
        openList_->appendItems(visitor_, block, open, out);
}

std::optional<MarkdownItems> BlockStream::followedLastItem(const Text &text) {
    OpenList::FollowedItem *followed = openList_->followed();
    // The lines completed since the last update are read once; the last line is read each time. A
    // carriage return at the end may yet be followed by its line feed: its line waits.
    const QStringView unread = text.from(committedText_.size() + followed->unreadLine);
    qsizetype complete = unread.size();
    if (complete > 0 && unread[complete - 1] == QLatin1Char('\r'))
        --complete;
    while (complete > 0 && unread[complete - 1] != QLatin1Char('\n') &&
           unread[complete - 1] != QLatin1Char('\r'))
        --complete;
    const qsizetype lastLineAt = followed->readLines.size();
    if (complete > 0) {
        ItemContent lines{std::move(followed->readLines), false};
        if (!appendItemContent(lines, unread.first(complete), followed->column, followed->unreadLine == 0))
            return std::nullopt;
        followed->readLines = std::move(lines.text);
        followed->unreadLine += complete;
    }
    ItemContent content{followed->readLines, false};
    if (!appendItemContent(content, unread.mid(complete), followed->column, followed->unreadLine == 0))
        return std::nullopt;
    const bool grew = QStringView(content.text).sliced(lastLineAt).startsWith(followed->lastLine);
    const std::optional<MarkdownItems> item =
        followed->content->updateContent(content.text, followed->readFrom, grew);
    if (!item)
        return std::nullopt;
    followed->lastLine = content.text.sliced(followed->readLines.size());
    // Lines the content's stream will not read again go; a copy, so the long buffer goes too.
    const qsizetype read = followed->readFrom + followed->readLines.size();
    const qsizetype keepFrom = qMin(followed->content->neededFrom(), read);
    if (keepFrom > followed->readFrom) {
        followed->readLines =
            QStringView(followed->readLines).sliced(keepFrom - followed->readFrom).toString();
        followed->readFrom = keepFrom;
    }
    // A last line of spaces would add a line to an HTML block the content ends in.
    if (content.blankLineLeftOut && !item->isEmpty()) {
        const auto *code = std::get_if<MarkdownCode>(&item->last().value);
        if (code && code->language == QStringLiteral("html"))
            return std::nullopt;
    }
    MarkdownItems window = windowAfterCommitted(NodeKind::List);
    openList_->appendItems(visitor_, *item, window);
    return window;
}

std::optional<MarkdownItems> BlockStream::frozenParagraph(const Text &text) {
    LongParagraph &paragraph = *longParagraph_;
    // Every line since the last check still goes on with the paragraph; the last one, not complete,
    // is checked again next time.
    qsizetype end = text.size(); // of the paragraph's text
    MarkdownItems lastLineAlone; // the items of a last line that ended a table: a paragraph after it
    for (qsizetype start = paragraph.uncheckedLine; start <= text.size();) {
        qsizetype lineEnd = start;
        while (lineEnd < text.size() && text.at(lineEnd) != QLatin1Char('\n') &&
               text.at(lineEnd) != QLatin1Char('\r'))
            ++lineEnd;
        const QStringView line = text.from(start, lineEnd - start);
        const bool complete = lineEnd < text.size();
        if ((complete || !isBlank(line)) &&
            !(paragraph.tableSource ? continuesTable(line) : continuesParagraph(line))) {
            // A table's next row begins with a pipe alone, which ends the table for now and stands
            // as a paragraph of its own: shown so without parsing the table again.
            if (complete || !paragraph.tableSource || start < paragraph.styledEnd ||
                !std::all_of(line.begin(), line.end(),
                             [](QChar c) { return QStringView(u"| \t").contains(c); }))
                return std::nullopt;
            const DocumentPtr alone = parseMarkdown(line.toUtf8());
            cmark_node *block = cmark_node_first_child(alone.get());
            if (!block || cmark_node_next(block) || kindOf(block) != NodeKind::Paragraph)
                return std::nullopt;
            if (auto separator =
                    visitor_.separatorBetween(NodeKind::Paragraph, NodeKind::Paragraph, listAncestors_))
                appendText(lastLineAlone, *separator);
            appendItems(lastLineAlone, visitor_.visit(block, false, listAncestors_));
            end = start;
            break;
        }
        if (!complete)
            break;
        start = lineEnd + (text.at(lineEnd) == QLatin1Char('\r') && lineEnd + 1 < text.size() &&
                                   text.at(lineEnd + 1) == QLatin1Char('\n')
                               ? 2
                               : 1);
        paragraph.checkedBytes +=
            utf8Length(text.from(paragraph.uncheckedLine, start - paragraph.uncheckedLine));
        paragraph.uncheckedLine = start;
    }
    // A paragraph that could now be past the size at which it shows as written is parsed again.
    if (!paragraph.asWritten &&
        paragraph.checkedBytes + utf8Length(text.from(paragraph.uncheckedLine)) > kMaxStyledParagraph)
        return std::nullopt;
    MarkdownItems window = windowAfterCommitted(NodeKind::Paragraph);
    appendItems(window, paragraph.styled);
    appendText(window, plainRun(visitor_.styles(),
                                plainTail(text.from(paragraph.styledEnd, end - paragraph.styledEnd))));
    appendItems(window, lastLineAlone);
    return window;
}

qsizetype BlockStream::neededFrom() const {
    const OpenList::FollowedItem *followed = openList_ ? openList_->followed() : nullptr;
    if (followed && followed->unreadLine > kLongFollowedItem)
        return committedText_.size() + followed->unreadLine;
    return committedText_.size();
}

qsizetype BlockStream::parsedLength() const {
    qsizetype total = parsed_;
    if (openList_ && openList_->followed())
        total += openList_->followed()->content->parsedLength();
    return total;
}

std::optional<MarkdownItems> BlockStream::openFenceWindow(const Text &text) {
    OpenFence &fence = *openFence_;
    qsizetype start = fence.uncheckedLine;
    QStringView last;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QStringView line = text.from(start, end - start);
        if (closesFence(line, fence.marker, fence.length) || !takenAsItIs(line, fence.indent))
            return std::nullopt;
        if (end == text.size()) {
            last = line;
            break;
        }
        fence.code += fenceContent(line, fence.indent);
        fence.code += QLatin1Char('\n');
        start = end + 1;
        fence.uncheckedLine = start;
    }
    MarkdownItems window;
    if (!committed_.isEmpty())
        window.append(committed_.last());
    QString code = fence.code;
    code += fenceContent(last, fence.indent);
    window.append(MarkdownItem{MarkdownCode{trimmedNewlines(code), fence.language}});
    return window;
}

std::optional<MarkdownItems> BlockStream::openQuoteWindow(const Text &text) {
    OpenQuote &quote = *openQuote_;
    const QStringView unchecked = text.from(quote.uncheckedLine);
    const std::vector<qsizetype> starts = lineStarts(unchecked);
    for (size_t index = 0; index + 1 < starts.size(); ++index) {
        const std::optional<QStringView> line = quoteLineContent(
            unchecked.mid(starts[index], starts[index + 1] - starts[index]), quote.depth, true);
        if (!line)
            return std::nullopt;
        quote.content += *line;
    }
    quote.uncheckedLine += starts.back();
    const std::optional<QStringView> last =
        quoteLineContent(unchecked.mid(starts.back()), quote.depth, false);
    if (!last)
        return std::nullopt;

    QString input = prelude_ + quote.content;
    input += *last;
    const DocumentParse parse = parseDocument(input.toUtf8());
    parsed_ += input.size();
    // A definition in the quote is the whole reply's: its parse places it.
    for (auto it = parse.definitions.cbegin(); it != parse.definitions.cend(); ++it) {
        if (!keptDefinitions_.contains(it.key()))
            return std::nullopt;
    }
    MarkdownItems window = windowAfterCommitted(NodeKind::BlockQuote);
    appendItems(window, visitor_.quoteChain(parse.document.get(), quote.depth, listAncestors_));

    // Quotes the content opens on every line so far are followed too: their marks are read once.
    cmark_node *inner = cmark_node_first_child(parse.document.get());
    if (inner && !cmark_node_next(inner) && kindOf(inner) == NodeKind::BlockQuote) {
        const int deeper = quoteChainDepth(inner);
        if (std::optional<QString> content = quoteContent(quote.content, deeper)) {
            quote.depth += deeper;
            quote.content = std::move(*content);
        }
    }
    return window;
}

void BlockStream::begin(const Text &text, bool grew) {
    parsed_ = 0;
    if (!extendsCommittedText(text)) {
        reset();
    } else if (!grew) {
        // The text after the cut changed rather than grew: what was followed there goes.
        longParagraph_.reset();
        openFence_.reset();
        openQuote_.reset();
        if (openList_)
            openList_->stopFollowing();
    }
}

MarkdownResult BlockStream::update(const QString &text, bool finished) {
    // The last result began with the settled items as they are now; the update only appends to them
    // unless it compiles some again.
    unchangedSettled_ = settled_.size();
    // Of the text after the cut; before it, extendsCommittedText checks.
    const bool grew =
        text.size() >= lastText_.size() && lastText_.size() >= committedText_.size() &&
        std::memcmp(text.constData() + committedText_.size(), lastText_.constData() + committedText_.size(),
                    size_t(lastText_.size() - committedText_.size()) * sizeof(QChar)) == 0;
    lastText_ = text;
    const Text whole{text, 0};
    begin(whole, grew);
    if (finished)
        longParagraph_.reset();
    while (step(whole) == Step::Again) {
    }
    // The window's first item has the last settled item as its left neighbour.
    // Both lists are made at their size: grown item by item, they would move their items again on
    // every update.
    MarkdownItems context;
    const bool hasLeft = committed_.size() >= 2;
    context.reserve(window_.size() + 1);
    if (hasLeft)
        context.append(committed_.at(committed_.size() - 2));
    context.append(std::exchange(window_, {}));
    MarkdownItems rest;
    rest.reserve(context.size());
    trimAroundImagesAndDropEmpty(context, hasLeft ? 1 : 0, context.size(), rest);
    return MarkdownResult(settled_, std::move(rest), unchangedSettled_);
}

std::optional<MarkdownItems> BlockStream::updateContent(const QString &text, qsizetype origin, bool grew) {
    const Text held{text, origin};
    begin(held, grew);
    Step done;
    while ((done = step(held)) == Step::Again) {
    }
    if (done != Step::Done)
        return std::nullopt;
    MarkdownItems items = committed_;
    if (!items.isEmpty())
        items.removeLast(); // the window starts with it
    items += std::exchange(window_, {});
    return items;
}

// A reply's definitions, written last, are one growing paragraph that the parser closes only at its
// end, so each update would parse all of them again. A last line that starts with a bracket can
// neither end a definition before it (as a title or the rest of a label or destination) nor make
// the line before it a table's header, which would turn the lines before into text: the lines
// before it read the same whatever it becomes, and it reads as it would alone after them. Later
// lines may still change that (a delimiter row under the next line), so nothing is kept; the
// lines are only not parsed again while they stay the same.
const BlockStream::DefinitionLines *BlockStream::definitionLinesBeforeLastLine(const Text &text) {
    const qsizetype cut = committedText_.size();
    const QStringView rest = text.from(cut);
    // Only a rest that starts like a definition (after blank lines) is tried. A paragraph over these sizes is
    // frozen or shown as written, which the parse of the whole rest decides; a capped table after the cut is
    // narrowed by its line.
    const QStringView start = rest.trimmed();
    if (!isReply() || openList_ || openTable_ || !start.startsWith(QLatin1Char('[')) ||
        rest.size() > kMaxStyledParagraph / 3 ||
        std::any_of(cappedTables_.cbegin(), cappedTables_.cend(), [cut](qsizetype at) { return at >= cut; }))
        return nullptr;
    qsizetype last = rest.size();
    while (last > 0 && rest[last - 1] != QLatin1Char('\n') && rest[last - 1] != QLatin1Char('\r'))
        --last;
    if (last == 0 || last == rest.size() || rest[last] != QLatin1Char('['))
        return nullptr;
    const QStringView lines = rest.first(last);
    if (!definitionLines_ || definitionLines_->from != cut || definitionLines_->source != lines ||
        definitionLines_->prelude != prelude_) {
        QString input = prelude_;
        input += lines;
        DocumentParse parse = parseDocument(input.toUtf8());
        parsed_ += input.size();
        definitionLines_ = DefinitionLines{cut, prelude_, lines.toString(),
                                           cmark_node_first_child(parse.document.get()) == nullptr,
                                           std::move(parse.definitions)};
    }
    return definitionLines_->onlyDefinitions ? &*definitionLines_ : nullptr;
}

BlockStream::Step BlockStream::step(const Text &text) {
    if (longParagraph_) {
        if (auto window = frozenParagraph(text)) {
            window_ = std::move(*window);
            return Step::Done;
        }
        longParagraph_.reset();
    }
    if (openFence_) {
        if (auto window = openFenceWindow(text)) {
            window_ = std::move(*window);
            return Step::Done;
        }
        openFence_.reset();
    }
    if (openQuote_) {
        if (auto window = openQuoteWindow(text)) {
            window_ = std::move(*window);
            return Step::Done;
        }
        openQuote_.reset();
    }
    if (openList_ && openList_->followed()) {
        if (auto window = followedLastItem(text)) {
            window_ = std::move(*window);
            return Step::Done;
        }
        openList_->stopFollowing();
    }

    qsizetype openStart = committedText_.size();
    if (openStart < text.origin)
        return Step::TextGone;
    // What is parsed: the kept definitions, the header of a growing table, the text after the cut;
    // or, after lines of definitions, the last line alone with the definitions it could name.
    QString input;
    qsizetype prefix = 0;
    const DefinitionLines *definitionLines = definitionLinesBeforeLastLine(text);
    if (definitionLines) {
        openStart += definitionLines->source.size();
        const QStringView last = text.from(openStart);
        ReferenceDefinitions named;
        for (const QByteArray &label : referenceLabels(last)) {
            if (auto it = definitionLines->definitions.constFind(label);
                it != definitionLines->definitions.cend())
                named.insert(label, *it);
        }
        input = QString::fromUtf8(definitionsSource(named));
        prefix = input.size();
        input += last;
    } else {
        const QString preamble = openTable_ ? openTable_->preamble() : QString();
        input = prelude_ + preamble;
        input += text.from(openStart);
        prefix = prelude_.size() + preamble.size();
    }
    const std::vector<qsizetype> starts = lineStarts(input);
    const int baseLine = int(std::lower_bound(starts.begin(), starts.end(), prefix) - starts.begin());
    const int lineCount = int(starts.size());
    // The start of line (1-based) in the text.
    auto lineStart = [&](int line) { return openStart + starts.at(size_t(line - 1)) - prefix; };

    // Tables found over the cap before are narrowed at once rather than built to find it again.
    QSet<int> capped;
    for (const qsizetype at : std::as_const(cappedTables_)) {
        const auto line = std::lower_bound(starts.begin(), starts.end(), at - openStart + prefix);
        if (at >= openStart && line != starts.end() && *line == at - openStart + prefix)
            capped.insert(int(line - starts.begin()) + 1);
    }
    DocumentParse parse = parseDocument(input.toUtf8(), capped);
    parsed_ += input.size();
    for (const int line : std::as_const(parse.cappedTables)) {
        const qsizetype at = openStart + starts.at(size_t(line - 1)) - prefix;
        if (line > baseLine && !cappedTables_.contains(at))
            cappedTables_.append(at);
    }

    ReferenceDefinitions definitions = parse.definitions;
    if (definitionLines)
        definitions.insert(definitionLines->definitions); // the last line's parse agrees on those it names
    if (!isReply() && !definitions.isEmpty())
        return Step::Definitions;
    for (auto it = keptDefinitions_.cbegin(); it != keptDefinitions_.cend(); ++it)
        definitions.remove(it.key());
    if (const QSet<QByteArray> changed = changedLabels(openDefinitions_, definitions); !changed.isEmpty()) {
        if (openList_ && openList_->labels().intersects(changed)) {
            rewind(openList_->begin());
            return Step::Again;
        }
        if (openTable_ && openTable_->labels().intersects(changed)) {
            rewind(openTable_->begin());
            return Step::Again;
        }
        openDefinitions_ = definitions;
        recompilePieces(changed);
    }
    const bool mayHoldDefinitions = !definitions.isEmpty();

    cmark_node *first = cmark_node_first_child(parse.document.get());
    if ((openList_ && !(first && openList_->continuedBy(first))) ||
        (openTable_ && !(first && openTable_->continuedBy(first)))) {
        // Only a changed text gets here: start afresh.
        reset();
        return Step::Again;
    }

    int closed = parse.closedBlocks;
    // A list that a blank line and a last line in the first column follow has ended, once that line
    // can no longer become one of its items.
    cmark_node *afterClosed = first;
    for (int index = 0; afterClosed && index < closed; ++index)
        afterClosed = cmark_node_next(afterClosed);
    if (afterClosed && kindOf(afterClosed) == NodeKind::List && lineCount >= 2 &&
        cmark_node_get_end_line(afterClosed) < lineCount) {
        const QStringView last = QStringView(input).mid(starts.back());
        const QStringView before =
            QStringView(input).mid(starts[starts.size() - 2], starts.back() - starts[starts.size() - 2]);
        if (!last.isEmpty() && !last[0].isSpace() && isBlank(before) && !couldContinue(afterClosed, last))
            ++closed;
    }

    // Keep the closed blocks, in pieces that end where a block's end line is known.
    cmark_node *block = first;
    Piece piece;
    piece.begin = openList_ ? openList_->begin() : openTable_ ? openTable_->begin() : openStart;
    for (int index = 0; block && index < closed; ++index) {
        cmark_node *next = cmark_node_next(block);
        const bool continued = index == 0 && (openList_ || openTable_);
        MarkdownItems items;
        if (continued)
            appendOpenBlockItems(block, 0, items);
        else
            items = visitor_.visit(block, false, listAncestors_);
        piece.blocks.append({kindOf(block), std::move(items)});
        const int after = lineAfter(block, baseLine + 1);
        if (after > 0 && after <= lineCount) {
            piece.end = lineStart(after);
            keepText(text, piece.end, mayHoldDefinitions);
            addPiece(std::move(piece));
            piece = Piece{};
            piece.begin = committedText_.size();
            openList_.reset();
            openTable_.reset();
            first = next;
        }
        block = next;
    }

    // In a list or table still growing, the items the complete lines closed, or the rows a complete
    // line of the next one follows, are finished.
    const NodeKind firstKind = first ? kindOf(first) : NodeKind::Other;
    const bool firstIsOpen =
        first && piece.blocks.isEmpty() && first == afterClosed && cmark_node_get_end_line(first) > baseLine;
    int openFrom = 0;
    if (firstIsOpen && firstKind == NodeKind::List) {
        if (!openList_)
            openList_ = std::make_unique<OpenList>(first, committedText_.size(), listAncestors_);
        cmark_node *item = cmark_node_first_child(first);
        // An item the last line follows with the start of the next one has ended too, though the
        // parser closes it only once that line is complete.
        const auto endedByLastLine = [&](cmark_node *next) {
            return cmark_node_get_start_line(next) == lineCount && !cmark_node_next(next) &&
                   startsItemOf(first, QStringView(input).mid(starts.back()));
        };
        // The last item stays open even when closed: where it ends is where the next one starts.
        for (; item && cmark_node_next(item) &&
               (openFrom < parse.closedItems || endedByLastLine(cmark_node_next(item)));
             item = cmark_node_next(item)) {
            const qsizetype itemEnd = lineStart(cmark_node_get_start_line(cmark_node_next(item)));
            openList_->finish(visitor_, item,
                              text.from(committedText_.size(), itemEnd - committedText_.size()));
            keepText(text, itemEnd, mayHoldDefinitions);
            ++openFrom;
        }
        // The one open item, whose first line is complete, is followed as a document of its own
        // while its lines stay inside it (definitions only the whole reply's parse can place).
        const int column = item ? item->as.list.marker_offset + item->as.list.padding : 0;
        if (item && !cmark_node_next(item) && !cmark_node_next(first) &&
            cmark_node_get_start_line(item) < lineCount && keptDefinitions_.isEmpty() &&
            openDefinitions_.isEmpty() && itemContent(text.from(committedText_.size()), column))
            openList_->follow(visitor_, column);
    } else if (firstIsOpen && firstKind == NodeKind::Table) {
        QList<cmark_node *> rows;
        for (cmark_node *row = cmark_node_first_child(first); row; row = cmark_node_next(row)) {
            if (!cmark_gfm_extensions_get_table_row_is_header(row))
                rows.append(row);
        }
        if (openTable_ && openTable_->overCap(rows.size())) {
            // The table reads as its source from now on: parse it whole, narrowed at once.
            const qsizetype header = openTable_->begin();
            cappedTables_.append(header + lineStarts(openTable_->preamble()).at(1));
            rewind(header);
            return Step::Again;
        }
        const int headerLine = tableHeaderLine(first);
        for (qsizetype at = 0; at + 1 < rows.size(); ++at) {
            const int line = cmark_node_get_start_line(rows.at(at + 1));
            if (line >= lineCount) // the next row's first line is not complete yet
                break;
            if (!openTable_) {
                // From now on the header and delimiter lines lie before the cut.
                const qsizetype header = starts.at(size_t(headerLine - 1));
                openTable_ = std::make_unique<OpenTable>(
                    first, input.mid(header, starts.at(size_t(headerLine + 1)) - header),
                    committedText_.size());
            }
            openTable_->finish(rows.at(at),
                               text.from(committedText_.size(), lineStart(line) - committedText_.size()));
            keepText(text, lineStart(line), mayHoldDefinitions);
            ++openFrom;
        }
    }

    // A fenced code block that is all the rest and not closed yet is followed line by line, once its
    // opening line is complete.
    int fenceLength = 0, fenceIndent = 0;
    char fenceMarker = 0;
    if (first && firstIsOpen && firstKind == NodeKind::CodeBlock && !cmark_node_next(first) &&
        cmark_node_get_fenced(first, &fenceLength, &fenceIndent, &fenceMarker) &&
        cmark_node_get_start_line(first) < lineCount) {

        const qsizetype content = lineStart(cmark_node_get_start_line(first) + 1);
        const QString info = QString::fromUtf8(cmark_node_get_fence_info(first));
        openFence_ = OpenFence{QLatin1Char(fenceMarker),
                               fenceLength,
                               fenceIndent,
                               info.isEmpty() ? std::nullopt : std::optional(info),
                               {},
                               content};
    }

    // A block quote that is all the rest is followed by its innermost quote's content, from its
    // first line on (definitions only the whole reply's parse can place).
    if (first && firstIsOpen && firstKind == NodeKind::BlockQuote && !cmark_node_next(first) && !openList_ &&
        !openTable_ && !mayHoldDefinitions)
        openQuote_ = OpenQuote{quoteChainDepth(first), {}, lineStart(cmark_node_get_start_line(first))};

    // A paragraph that is all the rest and has grown long is styled no further while it grows.
    const bool growsLong = isReply() && first && firstIsOpen && firstKind == NodeKind::Paragraph &&
                           !cmark_node_next(first) && text.size() - committedText_.size() > kLongParagraph;

    // The rest: what the walk would append after the kept blocks.
    window_.clear();
    if (!committed_.isEmpty())
        window_.append(committed_.last());
    if (first && lastCommittedKind_) {
        if (auto separator = visitor_.separatorBetween(*lastCommittedKind_, firstKind, listAncestors_))
            appendText(window_, *separator);
    }
    for (cmark_node *rest = first; rest; rest = cmark_node_next(rest)) {
        if (rest == first && (openList_ || openTable_)) {
            appendOpenBlockItems(rest, openFrom, window_);
            if (cmark_node *next = cmark_node_next(rest)) {
                if (auto separator = visitor_.separatorBetween(firstKind, kindOf(next), listAncestors_))
                    appendText(window_, *separator);
            }
        } else {
            const MarkdownItems items = visitor_.visit(rest, true, listAncestors_);
            if (growsLong) {
                const qsizetype lastLine = openStart + starts.back() - prefix;
                // A table over the cap reads as a paragraph of its source lines from its header on.
                const int headerLine = cmark_node_get_start_line(rest);
                longParagraph_ = LongParagraph{
                    items,
                    committedText_.size() + shownEnd(text.from(committedText_.size())),
                    lastLine,
                    shownAsWritten(rest),
                    committedText_.size(),
                    utf8Length(text.from(committedText_.size(), lastLine - committedText_.size())),
                    headerLine < lineCount && cappedTables_.contains(lineStart(headerLine + 1))};
            }
            appendItems(window_, items);
        }
    }
    return Step::Done;
}

} // namespace TVKMarkdown::detail
