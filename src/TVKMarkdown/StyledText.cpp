#include "TVKMarkdown/StyledText.h"

namespace TVKMarkdown {

namespace {

bool sameAttributes(const SharedAttributes &a, const SharedAttributes &b) {
    return a == b || (a && b && *a == *b);
}

} // namespace

FontSpec FontSpec::preferred(TextStyle style) {
    // The phone's type scale at its default text size.
    FontSpec font;
    switch (style) {
    case TextStyle::Body:
        font.pointSize = 17;
        break;
    case TextStyle::Caption1:
        font.pointSize = 12;
        break;
    case TextStyle::Title1:
        font.pointSize = 28;
        break;
    case TextStyle::Title2:
        font.pointSize = 22;
        break;
    case TextStyle::Title3:
        font.pointSize = 20;
        break;
    case TextStyle::Headline:
        font.pointSize = 17;
        font.weight = QFont::DemiBold;
        break;
    case TextStyle::Subheadline:
        font.pointSize = 15;
        break;
    case TextStyle::Footnote:
        font.pointSize = 13;
        break;
    }
    return font;
}

FontSpec FontSpec::monospacedSystem(qreal pointSize) {
    FontSpec font;
    font.family = QStringLiteral("monospace");
    font.pointSize = pointSize;
    font.monospaced = true;
    return font;
}

FontSpec FontSpec::monospacedDigitSystem(qreal pointSize) {
    FontSpec font;
    font.pointSize = pointSize;
    font.monospacedDigits = true;
    return font;
}

QFont FontSpec::toFont() const {
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    if (monospaced)
        font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(italic);
    return font;
}

StyledText::StyledText(QStringView text, const TextAttributes &attributes)
    : StyledText(text, std::make_shared<const TextAttributes>(attributes)) {}

StyledText::StyledText(QStringView text, SharedAttributes attributes) {
    append(text, attributes);
}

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

qsizetype StyledText::length() const {
    qsizetype total = open_.text.size();
    for (const auto &chunk : chunks_)
        total += chunk->text.size();
    return total;
}

QString StyledText::plainText() const {
    if (chunks_.isEmpty())
        return open_.text;
    QString text;
    text.reserve(length());
    for (const auto &chunk : chunks_)
        text += chunk->text;
    text += open_.text;
    return text;
}

void StyledText::appendChunk(SharedChunk chunk) {
    chunks_.append(std::move(chunk));
    // Chunks shrink towards the end: a chunk as large as the one before joins it. A long text so
    // holds a number of chunks that grows with the logarithm of its size, and each character is
    // copied that many times at most.
    while (chunks_.size() >= 2 && chunks_.last()->weight() >= chunks_.at(chunks_.size() - 2)->weight()) {
        Chunk joined = *chunks_.at(chunks_.size() - 2);
        const Chunk &last = *chunks_.last();
        joined.text += last.text;
        joined.spans += last.spans;
        chunks_.removeLast();
        chunks_.last() = std::make_shared<const Chunk>(std::move(joined));
    }
}

void StyledText::sealOpenChunk() {
    if (open_.text.isEmpty())
        return;
    appendChunk(std::make_shared<const Chunk>(std::move(open_)));
    open_ = Chunk{};
}

void StyledText::openSpan(qsizetype length, const SharedAttributes &attributes) {
    if (!open_.spans.isEmpty() && sameAttributes(open_.spans.last().attributes, attributes)) {
        open_.spans.last().length += length;
        return;
    }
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
    openSpan(text.size(), attributes);
    open_.text += text;
}

void StyledText::append(const StyledText &other) {
    if (other.chunks_.isEmpty()) {
        other.open_.forEach(
            [this](QStringView text, const SharedAttributes &attributes) { append(text, attributes); });
        return;
    }
    // The other's full chunks are shared, not copied.
    sealOpenChunk();
    for (const auto &chunk : other.chunks_)
        appendChunk(chunk);
    open_ = other.open_;
}

void StyledText::prepend(QStringView text, const SharedAttributes &attributes) {
    if (text.isEmpty())
        return;
    if (!chunks_.isEmpty()) {
        chunks_.prepend(
            std::make_shared<const Chunk>(Chunk{text.toString(), {Span{text.size(), attributes}}}));
        return;
    }
    if (!open_.spans.isEmpty() && sameAttributes(open_.spans.first().attributes, attributes))
        open_.spans.first().length += text.size();
    else
        open_.spans.prepend(Span{text.size(), attributes});
    open_.text.prepend(text);
}

void StyledText::transformAttributes(const std::function<void(TextAttributes &)> &fn) {
    const StyledText old = std::move(*this);
    *this = StyledText();
    // Runs that shared their attributes before share the transformed ones too.
    QList<std::pair<const TextAttributes *, SharedAttributes>> done;
    old.forEachRun([&](QStringView text, const SharedAttributes &attributes) {
        SharedAttributes changed;
        for (const auto &[from, to] : done) {
            if (from == attributes.get()) {
                changed = to;
                break;
            }
        }
        if (!changed) {
            TextAttributes copy = attributes ? *attributes : TextAttributes{};
            fn(copy);
            changed = std::make_shared<const TextAttributes>(std::move(copy));
            if (done.size() < 8)
                done.append({attributes.get(), changed});
        }
        append(text, changed);
    });
}

void StyledText::trimNewlines(bool leading) {
    while (!isEmpty()) {
        // The edge lives in the open chunk, or in a shared chunk that is copied to change it.
        const bool inOpen = leading ? chunks_.isEmpty() : !open_.text.isEmpty();
        const Chunk &edge = inOpen ? open_ : *(leading ? chunks_.first() : chunks_.last());
        const QString &text = edge.text;
        qsizetype count = 0;
        while (count < text.size() && text.at(leading ? count : text.size() - 1 - count) == QLatin1Char('\n'))
            ++count;
        if (count == 0)
            return;
        const bool emptied = count == text.size();
        Chunk chunk = edge;
        chunk.text.remove(leading ? 0 : text.size() - count, count);
        for (qsizetype left = count; left > 0;) {
            Span &span = leading ? chunk.spans.first() : chunk.spans.last();
            const qsizetype taken = qMin(left, span.length);
            span.length -= taken;
            left -= taken;
            if (span.length == 0)
                leading ? chunk.spans.removeFirst() : chunk.spans.removeLast();
        }
        if (inOpen)
            open_ = std::move(chunk);
        else if (emptied)
            leading ? chunks_.removeFirst() : chunks_.removeLast();
        else
            (leading ? chunks_.first() : chunks_.last()) = std::make_shared<const Chunk>(std::move(chunk));
        if (!emptied)
            return;
    }
}

bool operator==(const StyledText &a, const StyledText &b) {
    if (a.length() != b.length() || a.plainText() != b.plainText())
        return false;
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
