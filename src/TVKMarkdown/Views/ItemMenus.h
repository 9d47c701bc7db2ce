#pragma once
// The long-press (or right-click) menus and drags of item views. Callers outside the module add
// entries through MarkdownContextMenuAction; only code items offer them. Tables offer their own
// "Copy". Entries are computed each time a menu opens and capture the item of that moment, so a view
// reconfigured while its menu is open still hands the old item to the chosen entry.
#include "TVKMarkdown/MarkdownResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace TVKMarkdown {

struct MarkdownContextMenuAction {
    QString title;
    QString icon; // a symbol name; empty shows the entry without one
    std::function<bool(const MarkdownItem &)> canPerformAction;
    std::function<void(const MarkdownItem &)> handler;
};

struct MenuEntry {
    QString title;
    QString icon;
    std::function<void()> trigger;
};

// The caller's actions that take the item, in list order; none without an item.
QList<MenuEntry> callerEntries(const std::optional<MarkdownItem> &item,
                               const QList<MarkdownContextMenuAction> &actions);

// "Copy" of a table's comma-separated text; none without a table.
QList<MenuEntry> tableEntries(const std::optional<MarkdownTable> &table);

// The text a drag of the item carries: the code of a code item, the comma-separated text of a table;
// empty when there is nothing to drag.
QString dragText(const std::optional<MarkdownItem> &item);

} // namespace TVKMarkdown
