#pragma once
// How a Markdown view's list of item views follows a new list of items: a pure function of the
// classes shown now, the new items and the display mode. The view at an index stays when it already
// has the class the new item needs, so a reply that grows while it streams keeps its item views and
// only their contents change.
#include "TVKMarkdown/MarkdownResult.h"

#include <QList>

namespace TVKMarkdown {

// The class of item view an item needs, in the order of the item's cases.
enum class ItemKind { Text, Table, Code, Image };

ItemKind itemKind(const MarkdownItem &item);

enum class DisplayMode { AllItems, MostProminentItem };

// The items shown: all of them, or only the most prominent one (the first table, code or image item,
// else the first item).
MarkdownItems displayedItems(const MarkdownItems &items, DisplayMode mode);

struct ReconcileStep {
    enum class Op {
        Update,  // same class at index: keep the view, re-feed it
        Replace, // another class at index: a new view takes its place
        Append,  // a new view at the end
        Remove,  // the last view leaves
    };
    Op op;
    qsizetype index;
    bool operator==(const ReconcileStep &) const = default;
};

// Updates, replacements and appends index by index, then removals from the end, last first. The
// items before `unchanged` are known to be those shown: they get no step, so a reply that grows costs
// steps for its end only.
QList<ReconcileStep> reconcile(const QList<ItemKind> &shown, const MarkdownItems &displayed,
                               qsizetype unchanged = 0);

} // namespace TVKMarkdown
