/*
 * Recurses into all child items before polishing the item itself, so a parent measures finished
 * children.
 */
#include "Vantrel/UI/MessageRows/RowLayout.h"

#include <QQuickItem>

namespace Vantrel {

void layOutRowNow(QQuickItem *row) {
    for (QQuickItem *child : row->childItems())
        layOutRowNow(child);
    row->ensurePolished();
}

} // namespace Vantrel
