/*
 * Holds text as characters beside spans, each a length and shared attributes, whose lengths must
 * add up to the characters they cover. Appended runs gather in open_, the end of the text; sealing
 * turns it into a leaf in chunks_, and leaves join into binary trees. Copies and slices may share
 * these chunks, so trimming builds new ones instead of altering them. Readers walk the chunks in
 * order and then open_, and merge neighbouring runs of equal attributes where the division into
 * chunks must not show.
 */
#include "TVKMarkdown/StyledText.h"

#include <array>

namespace TVKMarkdown {

namespace {

// The pointer compare settles shared or two absent attributes without reading them. Absent
// attributes differ from present ones, even from default ones.
bool sameAttributes(const SharedAttributes &a, const SharedAttributes &b) {
    return a == b || (a && b && *a == *b);
}

qreal defaultPixelSize(TextStyle style) {
    switch (style) {
    case TextStyle::Body:
    case TextStyle::Headline:
        return 17;
    case TextStyle::Callout:
        return 16;
    case TextStyle::Subheadline:
        return 15;
    case TextStyle::Footnote:
        return 13;
    case TextStyle::Caption1:
        return 12;
    case TextStyle::Caption2:
        return 11;
    case TextStyle::Title1:
        return 28;
    case TextStyle::Title2:
        return 22;
    // Title3 leaves the switch for the 20 below. With no default label, a compiler can warn when a
    // new style has no case here.
    case TextStyle::Title3:
        break;
    }
    return 20;
}

} // namespace

FontSpec FontSpec::preferred(TextStyle style, qreal textScale) {
    // The phone's type scale at its default text size, in pixels.
    FontSpec font;
    // The product stays fractional here and is rounded only in toFont(): Footnote at a scale of
    // 1.5 is 13 * 1.5 = 19.5, which becomes 20 pixels there.
    font.pixelSize = defaultPixelSize(style) * textScale;
    if (style == TextStyle::Headline)
        font.weight = QFont::DemiBold;
    return font;
}

FontSpec FontSpec::monospacedSystem(qreal pixelSize) {
    FontSpec font;
    font.family = QStringLiteral("monospace");
    font.pixelSize = pixelSize;
    font.monospaced = true;
    return font;
}

FontSpec FontSpec::monospacedDigitSystem(qreal pixelSize) {
    FontSpec font;
    font.pixelSize = pixelSize;
    font.monospacedDigits = true;
    return font;
}

QFont FontSpec::toFont() const {
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    if (monospaced)
        font.setStyleHint(QFont::Monospace);
    // QFont refuses a pixel size of zero or less, so a tiny size such as 0.3, which rounds to 0,
    // is raised to 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

StyledText::StyledText(QStringView text, const TextAttributes &attributes)
    : StyledText(text, std::make_shared<const TextAttributes>(attributes)) {}

StyledText::StyledText(QStringView text, SharedAttributes attributes) {
    append(text, attributes);
}

// Equal neighbours merge across chunk borders too: a run of 3 characters ending one chunk and one
// of 2 with equal attributes starting the next give a single span of 5. operator== relies on this.
QList<StyledText::Span> StyledText::canonicalSpans() const {
    QList<Span> spans;
    forEachRun([&spans](QStringView text, const SharedAttributes &attributes) {
        if (!spans.isEmpty() && sameAttributes(spans.last().attributes, attributes))
            spans.last().length += text.size();
        else
            spans.append(Span{text.size(), attributes});
    });
    return spans;
}

QList<TextRun> StyledText::runs() const {
    QList<TextRun> runs;
    forEachRun([&runs](QStringView text, const SharedAttributes &attributes) {
        if (!runs.isEmpty() && sameAttributes(runs.last().attributes, attributes))
            runs.last().text += text;
        else
            runs.append(TextRun{text.toString(), attributes});
    });
    return runs;
}

// Each chunk stores the length of its whole tree, so only the top-level chunks are visited.
qsizetype StyledText::length() const {
    qsizetype total = open_.text.size();
    for (const auto &chunk : chunks_)
        total += chunk->length;
    return total;
}

QString StyledText::plainText() const {
    QString text;
    text.reserve(length());
    forEachRun([&text](QStringView run, const SharedAttributes &) { text += run; });
    return text;
}

QString StyledText::readableText() const {
    QString text;
    text.reserve(length());
    forEachRun([&text](QStringView run, const SharedAttributes &attributes) {
        if (attributes && attributes->inlineImage) {
            // Equal neighbouring runs merge, so one run may hold several characters with the same
            // image: the label is written once for each. The result's length may therefore differ
            // from length().
            for (qsizetype i = 0; i < run.size(); ++i)
                text += attributes->inlineImage->accessibilityLabel;
        } else {
            text += run;
        }
    });
    return text;
}

StyledText::SharedChunk StyledText::Chunk::leaf(QString text, QList<Span> spans) {
    auto chunk = std::make_shared<Chunk>();
    chunk->length = text.size();
    // The weight estimates what a chunk holds, by runs and by characters: 200 characters in 3
    // spans weigh 3 + 200 / 64 = 6. It and the length are taken before text and spans are moved
    // away.
    chunk->weight = spans.size() + text.size() / 64;
    chunk->text = std::move(text);
    chunk->spans = std::move(spans);
    return chunk;
}

StyledText::SharedChunk StyledText::Chunk::joined(SharedChunk head, SharedChunk tail) {
    auto chunk = std::make_shared<Chunk>();
    chunk->length = head->length + tail->length;
    chunk->weight = head->weight + tail->weight;
    chunk->head = std::move(head);
    chunk->tail = std::move(tail);
    return chunk;
}

void StyledText::appendChunk(SharedChunk chunk) {
    chunks_.append(std::move(chunk));
    // Chunks shrink towards the end: a chunk as large as the one before joins it. A long text so
    // holds a number of chunks that grows with the logarithm of its size, and joined chunks nest
    // about as deep.
    while (chunks_.size() >= 2 && chunks_.last()->weight >= chunks_.at(chunks_.size() - 2)->weight) {
        // With weights 9, 4, 3, adding a 3 joins it to 6, then 10, then 19, one chunk; adding a 2
        // joins nothing. The tail is taken off first, so that last() is then the chunk before it.
        SharedChunk tail = chunks_.takeLast();
        chunks_.last() = Chunk::joined(chunks_.last(), std::move(tail));
    }
}

void StyledText::sealOpenChunk() {
    if (open_.text.isEmpty())
        return;
    appendChunk(Chunk::leaf(std::move(open_.text), std::move(open_.spans)));
    // The move leaves text and spans in an unspecified state; the fresh OpenChunk makes them empty
    // again for the next append.
    open_ = OpenChunk{};
}

// Records only the span: the caller must add exactly length characters to open_.text as well, or
// later slices and trims would style the wrong characters.
void StyledText::openSpan(qsizetype length, const SharedAttributes &attributes) {
    if (!open_.spans.isEmpty() && sameAttributes(open_.spans.last().attributes, attributes)) {
        open_.spans.last().length += length;
        return;
    }
    // A text made of markup has a run every few words: room for several from the start.
    if (open_.spans.isEmpty())
        open_.spans.reserve(8);
    open_.spans.append(Span{length, attributes});
}

void StyledText::append(QStringView text, const SharedAttributes &attributes) {
    if (text.isEmpty())
        return;
    openSpan(text.size(), attributes);
    open_.text += text;
}

void StyledText::append(QLatin1String text, const SharedAttributes &attributes) {
    if (text.isEmpty())
        return;
    // Each Latin-1 character becomes one UTF-16 unit, so the view's size is also the length of its
    // span.
    openSpan(text.size(), attributes);
    open_.text += text;
}

void StyledText::append(const StyledText &other) {
    if (other.chunks_.isEmpty()) {
        // A text still without chunks is copied run by run into the open chunk, so many small
        // pieces do not each become a chunk.
        other.open_.forEach(
            [this](QStringView text, const SharedAttributes &attributes) { append(text, attributes); });
        return;
    }
    // The other's full chunks are shared, not copied.
    sealOpenChunk();
    for (const auto &chunk : other.chunks_)
        appendChunk(chunk);
    // sealOpenChunk() emptied open_, so nothing is lost here, and the other's open text follows
    // its chunks as it did there.
    open_ = other.open_;
}

void StyledText::prepend(QStringView text, const SharedAttributes &attributes) {
    if (text.isEmpty())
        return;
    if (!chunks_.isEmpty()) {
        // The open chunk lies after all chunks, so the new text becomes a leaf in front. It skips
        // appendChunk(), which adds and joins at the end only.
        chunks_.prepend(Chunk::leaf(text.toString(), {Span{text.size(), attributes}}));
        return;
    }
    if (!open_.spans.isEmpty() && sameAttributes(open_.spans.first().attributes, attributes))
        open_.spans.first().length += text.size();
    else
        open_.spans.prepend(Span{text.size(), attributes});
    open_.text.prepend(text);
}

void StyledText::transformAttributes(const std::function<void(TextAttributes &)> &fn) {
    // Runs that shared their attributes before share the transformed ones too. A text has few kinds
    // of runs: the first eight are remembered, in place.
    std::array<std::pair<const TextAttributes *, SharedAttributes>, 8> done;
    // Only entries below this count are compared: an unused entry holds a null pointer and would
    // match a run without attributes.
    size_t doneCount = 0;
    const auto transformed = [&](const SharedAttributes &attributes) {
        for (size_t i = 0; i < doneCount; ++i) {
            // Comparing addresses is sound because the old spans keep their attributes alive until
            // the end, so no address is reused. A ninth kind of run is not remembered: fn is
            // called for it at each of its runs.
            if (done[i].first == attributes.get())
                return done[i].second;
        }
        // fn is given default attributes for a run that had none, so such a run has attributes of
        // its own afterwards.
        TextAttributes copy = attributes ? *attributes : TextAttributes{};
        fn(copy);
        auto made = std::make_shared<const TextAttributes>(std::move(copy));
        if (doneCount < done.size())
            done[doneCount++] = {attributes.get(), made};
        return made;
    };
    if (chunks_.isEmpty()) {
        // The characters stay as they are, still shared with any copy: only the runs are made anew.
        QList<Span> spans;
        spans.reserve(open_.spans.size());
        for (const Span &span : std::as_const(open_.spans)) {
            SharedAttributes changed = transformed(span.attributes);
            if (!spans.isEmpty() && sameAttributes(spans.last().attributes, changed))
                spans.last().length += span.length;
            else
                spans.append(Span{span.length, std::move(changed)});
        }
        open_.spans = std::move(spans);
        return;
    }
    // old keeps the former chunks alive while their runs are appended anew. The result lies wholly
    // in the open chunk and no longer shares characters with copies.
    const StyledText old = std::move(*this);
    *this = StyledText();
    open_.text.reserve(old.length());
    old.forEachRun(
        [&](QStringView text, const SharedAttributes &attributes) { append(text, transformed(attributes)); });
}

template <typename Leaf>
void StyledText::appendLeafSlice(const Leaf &leaf, qsizetype from, qsizetype to) {
    // at is where the span starts in the leaf. For spans of 4 and 6, the slice from 2 to 7 takes
    // characters 2 to 3 of the first and 4 to 6 of the second.
    qsizetype at = 0;
    for (const auto &span : leaf.spans) {
        const qsizetype begin = qMax(from, at), end = qMin(to, at + span.length);
        if (begin < end)
            append(QStringView(leaf.text).mid(begin, end - begin), span.attributes);
        at += span.length;
    }
}

// from and to count from the chunk's start and may lie outside it: a negative from means the slice
// began in an earlier chunk.
void StyledText::appendSlice(const SharedChunk &chunk, qsizetype from, qsizetype to) {
    if (from >= to || to <= 0 || from >= chunk->length)
        return;
    if (from <= 0 && to >= chunk->length) {
        // A chunk wholly inside the slice is shared. Text already gathered must be sealed first,
        // or it would end up behind this chunk.
        sealOpenChunk();
        appendChunk(chunk);
        return;
    }
    if (!chunk->isLeaf()) {
        // With a head of 10 characters, the slice from 6 to 15 becomes 6 to 10 of the head and 0
        // to 5 of the tail.
        const qsizetype split = chunk->head->length;
        appendSlice(chunk->head, from, qMin(to, split));
        appendSlice(chunk->tail, qMax<qsizetype>(0, from - split), to - split);
        return;
    }
    appendLeafSlice(*chunk, qMax<qsizetype>(0, from), qMin(to, chunk->length));
}

// Whatever lies outside the text is cut off: from -2 with a length of 5 gives the first 3
// characters. A negative length gives an empty text, not the rest as in QString::mid().
StyledText StyledText::mid(qsizetype from, qsizetype length) const {
    StyledText slice;
    const qsizetype to = from + length;
    qsizetype at = 0;
    for (const auto &chunk : chunks_) {
        slice.appendSlice(chunk, from - at, to - at);
        at += chunk->length;
    }
    slice.appendLeafSlice(open_, qMax<qsizetype>(0, from - at), qMin(to - at, open_.text.size()));
    return slice;
}

// The reference points into the leaf itself, so it is good only while the chunk is held.
const QString &StyledText::edgeText(const Chunk &chunk, bool leading) {
    const Chunk *at = &chunk;
    while (!at->isLeaf())
        at = leading ? at->head.get() : at->tail.get();
    return at->text;
}

// count applies to the outermost leaf alone and must not reach past it. Null means that nothing is
// left of the chunk.
StyledText::SharedChunk StyledText::withoutEdge(const SharedChunk &chunk, bool leading, qsizetype count) {
    if (!chunk->isLeaf()) {
        // Only the path to the edge is made anew; the rest stays shared.
        const SharedChunk &edge = leading ? chunk->head : chunk->tail;
        const SharedChunk &other = leading ? chunk->tail : chunk->head;
        SharedChunk trimmed = withoutEdge(edge, leading, count);
        // The edge side is gone, so the other side takes the place of the whole join and no empty
        // chunk stays in the tree.
        if (!trimmed)
            return other;
        return leading ? Chunk::joined(std::move(trimmed), other) : Chunk::joined(other, std::move(trimmed));
    }
    if (count >= chunk->text.size())
        return nullptr;
    QString text = chunk->text;
    QList<Span> spans = chunk->spans;
    text.remove(leading ? 0 : text.size() - count, count);
    // Removed characters may span several runs: taking 3 from the end of spans 5 and 2 drops the 2
    // and shortens the 5 to 4.
    for (qsizetype left = count; left > 0;) {
        Span &span = leading ? spans.first() : spans.last();
        const qsizetype taken = qMin(left, span.length);
        span.length -= taken;
        left -= taken;
        if (span.length == 0)
            leading ? spans.removeFirst() : spans.removeLast();
    }
    return Chunk::leaf(std::move(text), std::move(spans));
}

// Each pass trims one leaf or the open chunk, and another follows only if that one was newlines
// throughout, since the newlines may go on in its neighbour.
void StyledText::trimNewlines(bool leading) {
    while (!isEmpty()) {
        // The edge lives in the open chunk, or in a shared chunk whose edge is made anew.
        const bool inOpen = leading ? chunks_.isEmpty() : !open_.text.isEmpty();
        const QString &text =
            inOpen ? open_.text : edgeText(*(leading ? chunks_.first() : chunks_.last()), leading);
        qsizetype count = 0;
        while (count < text.size() && text.at(leading ? count : text.size() - 1 - count) == QLatin1Char('\n'))
            ++count;
        if (count == 0)
            return;
        // Must be settled before the removal: text refers to the very string that is about to
        // change or be let go.
        const bool emptied = count == text.size();
        if (inOpen) {
            open_.text.remove(leading ? 0 : open_.text.size() - count, count);
            for (qsizetype left = count; left > 0;) {
                Span &span = leading ? open_.spans.first() : open_.spans.last();
                const qsizetype taken = qMin(left, span.length);
                span.length -= taken;
                left -= taken;
                if (span.length == 0)
                    leading ? open_.spans.removeFirst() : open_.spans.removeLast();
            }
        } else {
            SharedChunk &edge = leading ? chunks_.first() : chunks_.last();
            if (SharedChunk trimmed = withoutEdge(edge, leading, count))
                edge = std::move(trimmed);
            else
                leading ? chunks_.removeFirst() : chunks_.removeLast();
        }
        if (!emptied)
            return;
    }
}

bool operator==(const StyledText &a, const StyledText &b) {
    if (a.length() != b.length())
        return false;
    // Copies of one text share its chunks: equal without reading their characters.
    const auto sameSpans = [](const QList<StyledText::Span> &x, const QList<StyledText::Span> &y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto &p, const auto &q) {
            return p.length == q.length && sameAttributes(p.attributes, q.attributes);
        });
    };
    // Comparing chunks_ compares pointers. A mismatch proves nothing, as equal texts may be built
    // of different chunks, so the full compare follows.
    if (a.chunks_ == b.chunks_ && a.open_.text == b.open_.text && sameSpans(a.open_.spans, b.open_.spans))
        return true;
    if (a.plainText() != b.plainText())
        return false;
    // Merged spans depend only on the styling, not on how each text was pieced together, so they
    // can be compared one by one.
    const QList<StyledText::Span> x = a.canonicalSpans(), y = b.canonicalSpans();
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x.at(i).length != y.at(i).length || !sameAttributes(x.at(i).attributes, y.at(i).attributes))
            return false;
    }
    return true;
}

} // namespace TVKMarkdown
