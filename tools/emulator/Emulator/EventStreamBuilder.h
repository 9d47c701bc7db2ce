#pragma once
// Writes a streamed reply as server-sent events: one data line per snapshot of the growing assistant
// message, each the whole message so far, followed by "[DONE]". The stream knobs add what a real stream
// may also carry (pings, comments, id and retry lines, CR LF line ends, odd chunk boundaries) and the
// faults a client must survive (a broken JSON line, an error event).
//
// Every event carries the whole reply so far, so the events of a long reply together are far larger
// than the reply: they are made one at a time, as the connection sends them, never all at once.
#include "Emulator/Knobs.h"
#include "Emulator/ResponsePlan.h"

#include <QJsonObject>

namespace Emulator {

// The reply text as growing prefixes of about chunkChars characters, one at a time; a surrogate pair
// is never split. from: where the growing part starts (a continued reply keeps its earlier text whole).
class ReplyPrefixes {
public:
    ReplyPrefixes(QString text, qsizetype from, int chunkChars);
    // The next prefix, nothing after the whole text; an empty growing part gives the text once.
    std::optional<QString> next();
    // Whether the last prefix given is the whole text.
    bool whole() const { return m_end == m_text.size(); }

private:
    QString m_text;
    qsizetype m_end;
    qsizetype m_step;
    bool m_started = false;
};

class EventStreamBuilder {
public:
    // The snapshots of the message, made one at a time as the stream is written: the next one, or
    // nothing after the last. A copy goes on from where the original stood, on its own.
    using Snapshots = std::function<std::optional<QJsonObject>()>;

    static ResponsePlan build(const QString &conversationId, Snapshots snapshots, const StreamKnobs &knobs);
    // Every prefix of ReplyPrefixes at once: the texts a reader of the stream sees, in order.
    static QStringList prefixes(const QString &text, qsizetype from, int chunkChars);
};

} // namespace Emulator
