/*
 * Compares kinds index by index and lists the steps that turn the shown views into the wanted
 * ones.
 */
#include "TVKMarkdown/Views/ItemReconciliation.h"

#include <algorithm>

namespace TVKMarkdown {

ItemKind itemKind(const MarkdownItem &item) {
    // Holds only while ItemKind keeps the order of the variant's alternatives.
    return static_cast<ItemKind>(item.value.index());
}

MarkdownItems displayedItems(const MarkdownItems &items, DisplayMode mode) {
    if (mode == DisplayMode::AllItems || items.isEmpty())
        return items;
    for (const auto &item : items) {
        if (!item.isText())
            return {item};
    }
    return {items.first()};
}

QList<ReconcileStep> reconcile(const QList<ItemKind> &shown, const MarkdownItems &displayed,
                               qsizetype unchanged) {
    using Op = ReconcileStep::Op;
    // With 3 shown and 5 displayed, an unchanged of 9 is cut to 3, leaving appends at 3 and 4.
    const qsizetype from = std::clamp<qsizetype>(unchanged, 0, std::min(shown.size(), displayed.size()));
    QList<ReconcileStep> steps;
    steps.reserve(std::max(shown.size(), displayed.size()) - from);
    for (qsizetype i = from; i < displayed.size(); ++i) {
        if (i >= shown.size())
            steps.append({Op::Append, i});
        else
            steps.append({shown.at(i) == itemKind(displayed.at(i)) ? Op::Update : Op::Replace, i});
    }
    // From 5 shown to 3 this removes 4, then 3, so each index is the last when its step is
    // applied.
    for (qsizetype i = shown.size() - 1; i >= displayed.size(); --i)
        steps.append({Op::Remove, i});
    return steps;
}

} // namespace TVKMarkdown
