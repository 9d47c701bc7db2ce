/*
 * Turns a Markdown item into menu entries and drag text. The entries hold copies of what they
 * need, so triggering one later needs neither the item nor the list of actions.
 */
#include "TVKMarkdown/Views/ItemMenus.h"

#include <QClipboard>
#include <QGuiApplication>

namespace TVKMarkdown {

QList<MenuEntry> callerEntries(const std::optional<MarkdownItem> &item,
                               const QList<MarkdownContextMenuAction> &actions) {
    QList<MenuEntry> entries;
    if (!item)
        return entries;
    for (const auto &action : actions) {
        // An action without a canPerformAction is left out, not offered for all items.
        if (!action.canPerformAction || !action.canPerformAction(*item))
            continue;
        // An action with an empty handler still gets its entry; choosing it does nothing.
        entries.append({action.title, action.icon, [handler = action.handler, captured = *item] {
                            if (handler)
                                handler(captured);
                        }});
    }
    return entries;
}

QList<MenuEntry> tableEntries(const std::optional<MarkdownTable> &table) {
    if (!table)
        return {};
    return {{QStringLiteral("Copy"), QStringLiteral("doc.on.doc"),
             [text = commaSeparatedText(*table)] { QGuiApplication::clipboard()->setText(text); }}};
}

QString dragText(const std::optional<MarkdownItem> &item) {
    if (!item)
        return {};
    if (const auto *code = std::get_if<MarkdownCode>(&item->value))
        return code->code;
    if (const auto *table = std::get_if<MarkdownTable>(&item->value))
        return commaSeparatedText(*table);
    return {};
}

} // namespace TVKMarkdown
