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

qsizetype StyledText::length() const {
    qsizetype total = 0;
    for (const auto &run : runs_)
        total += run.text.size();
    return total;
}

QString StyledText::plainText() const {
    QString text;
    text.reserve(length());
    for (const auto &run : runs_)
        text += run.text;
    return text;
}

void StyledText::append(const QString &text, const SharedAttributes &attributes) {
    if (text.isEmpty())
        return;
    if (!runs_.isEmpty() && sameAttributes(runs_.last().attributes, attributes))
        runs_.last().text += text;
    else
        runs_.append(TextRun{text, attributes});
}

void StyledText::append(const StyledText &other) {
    if (other.runs_.isEmpty())
        return;
    if (runs_.isEmpty()) {
        runs_ = other.runs_;
        return;
    }
    runs_.reserve(runs_.size() + other.runs_.size());
    auto it = other.runs_.cbegin();
    append(it->text, it->attributes);
    runs_.append(QList<TextRun>(++it, other.runs_.cend()));
}

void StyledText::prepend(const QString &text, const SharedAttributes &attributes) {
    if (text.isEmpty())
        return;
    if (!runs_.isEmpty() && sameAttributes(runs_.first().attributes, attributes))
        runs_.first().text.prepend(text);
    else
        runs_.prepend(TextRun{text, attributes});
}

void StyledText::transformAttributes(const std::function<void(TextAttributes &)> &fn) {
    QList<TextRun> old;
    old.swap(runs_);
    // Runs that shared their attributes before share the transformed ones too.
    SharedAttributes lastIn, lastOut;
    for (auto &run : old) {
        if (run.attributes != lastIn || !lastIn) {
            TextAttributes changed = run.attributes ? *run.attributes : TextAttributes{};
            fn(changed);
            lastIn = run.attributes;
            lastOut = std::make_shared<const TextAttributes>(std::move(changed));
        }
        append(run.text, lastOut);
    }
}

void StyledText::trimNewlines(bool leading) {
    while (!runs_.isEmpty()) {
        TextRun &run = leading ? runs_.first() : runs_.last();
        qsizetype keep = run.text.size();
        qsizetype start = 0;
        if (leading) {
            while (start < run.text.size() && run.text.at(start) == QLatin1Char('\n'))
                ++start;
            keep -= start;
        } else {
            while (keep > 0 && run.text.at(keep - 1) == QLatin1Char('\n'))
                --keep;
        }
        if (keep == 0) {
            leading ? runs_.removeFirst() : runs_.removeLast();
            continue;
        }
        if (keep != run.text.size())
            run.text = run.text.mid(start, keep);
        return;
    }
}

bool operator==(const StyledText &a, const StyledText &b) {
    if (a.runs_.size() != b.runs_.size())
        return false;
    for (qsizetype i = 0; i < a.runs_.size(); ++i) {
        const auto &x = a.runs_.at(i);
        const auto &y = b.runs_.at(i);
        if (x.text != y.text || !sameAttributes(x.attributes, y.attributes))
            return false;
    }
    return true;
}

} // namespace TVKMarkdown
