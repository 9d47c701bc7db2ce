#pragma once
// Positioners and layouts work out their implicit size when polished, on the next frame. A row that a
// list places, or a preview measures, at once is polished now, from its leaves up, so that its
// implicit height is that of what it shows at this moment (a row re-bound to another message would
// otherwise keep the height of the previous one until then). Main thread.
class QQuickItem;

namespace Vantrel {

void layOutRowNow(QQuickItem *row);

} // namespace Vantrel
