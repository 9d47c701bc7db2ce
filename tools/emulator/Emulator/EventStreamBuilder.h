#pragma once
// Writes a streamed reply as server-sent events: one data line per snapshot of the growing assistant
// message, each the whole message so far, followed by "[DONE]". The stream knobs add what a real stream
// may also carry (pings, comments, id and retry lines, CR LF line ends, odd chunk boundaries) and the
// faults a client must survive (a broken JSON line, an error event).
#include "Emulator/Knobs.h"
#include "Emulator/ResponsePlan.h"

#include <QJsonObject>

namespace Emulator {

class EventStreamBuilder {
public:
    static ResponsePlan build(const QString &conversationId, const QList<QJsonObject> &snapshots,
                              const StreamKnobs &knobs);
    // The reply text cut into growing prefixes of about chunkChars characters; a surrogate pair is never
    // split. from: where the growing part starts (a continued reply keeps its earlier text whole).
    static QStringList prefixes(const QString &text, qsizetype from, int chunkChars);
};

} // namespace Emulator
