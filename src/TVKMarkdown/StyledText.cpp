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

StyledText::StyledText(const QString &text, const TextAttributes &attributes)
    : StyledText(text, std::make_shared<const TextAttributes>(attributes)) {}

StyledText::StyledText(const QString &text, SharedAttributes attributes) {
    append(text, attributes);
}

QList<TextRun> StyledText::runs() const {
    QList<TextRun> runs;
    forEachRun([&runs](const TextRun &run) {
        if (!runs.isEmpty() && sameAttributes(runs.last().attributes, run.attributes))
            runs.last().text += run.text;
        else
            runs.append(run);
    });
    return runs;
}

qsizetype StyledText::length() const {
    qsizetype total = 0;
    forEachRun([&total](const TextRun &run) { total += run.text.size(); });
    return total;
}

QString StyledText::plainText() const {
    QString text;
    text.reserve(length());
    forEachRun([&text](const TextRun &run) { text += run.text; });
    return text;
}

void StyledText::sealOpenChunk() {
    if (open_.isEmpty())
        return;
    chunks_.append(std::make_shared<const QList<TextRun>>(std::move(open_)));
    open_ = {};
    // Chunks shrink towards the end: a chunk as large as the one before joins it. A long text so
    // holds a number of chunks that grows with the logarithm of its runs, and each run is copied
    // that many times at most.
    while (chunks_.size() >= 2 && chunks_.last()->size() >= chunks_.at(chunks_.size() - 2)->size()) {
        QList<TextRun> joined = *chunks_.at(chunks_.size() - 2);
        joined.append(*chunks_.last());
        chunks_.removeLast();
        chunks_.last() = std::make_shared<const QList<TextRun>>(std::move(joined));
    }
}

void StyledText::appendRun(const TextRun &run) {
    if (run.text.isEmpty())
        return;
    if (!open_.isEmpty() && sameAttributes(open_.last().attributes, run.attributes)) {
        open_.last().text += run.text;
        return;
    }
    if (open_.size() >= kChunkRuns)
        sealOpenChunk();
    open_.append(run);
}

void StyledText::append(const QString &text, const SharedAttributes &attributes) {
    appendRun(TextRun{text, attributes});
}

void StyledText::append(const StyledText &other) {
    if (other.chunks_.isEmpty()) {
        for (const auto &run : other.open_)
            appendRun(run);
        return;
    }
    // The other's full chunks are shared, not copied.
    sealOpenChunk();
    chunks_.append(other.chunks_);
    open_ = other.open_;
}

void StyledText::prepend(const QString &text, const SharedAttributes &attributes) {
    if (text.isEmpty())
        return;
    if (!chunks_.isEmpty()) {
        chunks_.prepend(std::make_shared<const QList<TextRun>>(QList<TextRun>{TextRun{text, attributes}}));
        return;
    }
    if (!open_.isEmpty() && sameAttributes(open_.first().attributes, attributes))
        open_.first().text.prepend(text);
    else
        open_.prepend(TextRun{text, attributes});
}

void StyledText::transformAttributes(const std::function<void(TextAttributes &)> &fn) {
    const QList<TextRun> old = runs();
    chunks_.clear();
    open_.clear();
    // Runs that shared their attributes before share the transformed ones too.
    SharedAttributes lastIn, lastOut;
    for (const auto &run : old) {
        if (!lastOut || run.attributes != lastIn) {
            TextAttributes changed = run.attributes ? *run.attributes : TextAttributes{};
            fn(changed);
            lastIn = run.attributes;
            lastOut = std::make_shared<const TextAttributes>(std::move(changed));
        }
        appendRun(TextRun{run.text, lastOut});
    }
}

void StyledText::trimNewlines(bool leading) {
    while (!isEmpty()) {
        // The edge run lives in the open chunk, or in a shared chunk that is copied to change it.
        const bool inOpen = leading ? chunks_.isEmpty() : !open_.isEmpty();
        QList<TextRun> runs = inOpen ? open_ : *(leading ? chunks_.first() : chunks_.last());
        TextRun &run = leading ? runs.first() : runs.last();
        qsizetype start = 0, keep = run.text.size();
        if (leading) {
            while (start < keep && run.text.at(start) == QLatin1Char('\n'))
                ++start;
        } else {
            while (keep > 0 && run.text.at(keep - 1) == QLatin1Char('\n'))
                --keep;
        }
        const bool emptied = start == keep;
        if (start == 0 && keep == run.text.size())
            return;
        if (emptied)
            leading ? runs.removeFirst() : runs.removeLast();
        else
            run.text = run.text.mid(start, keep - start);
        if (inOpen)
            open_ = std::move(runs);
        else if (runs.isEmpty())
            leading ? chunks_.removeFirst() : chunks_.removeLast();
        else
            (leading ? chunks_.first() : chunks_.last()) = std::make_shared<const QList<TextRun>>(std::move(runs));
        if (!emptied)
            return;
    }
}

bool operator==(const StyledText &a, const StyledText &b) {
    const QList<TextRun> x = a.runs(), y = b.runs();
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        if (x.at(i).text != y.at(i).text || !sameAttributes(x.at(i).attributes, y.at(i).attributes))
            return false;
    }
    return true;
}

} // namespace TVKMarkdown
