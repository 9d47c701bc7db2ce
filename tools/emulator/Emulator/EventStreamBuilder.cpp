#include "Emulator/EventStreamBuilder.h"

#include "Emulator/WireFormat.h"

namespace Emulator {
namespace {

// The pieces of the stream, one reply event at a time: each event's block is written when the
// connection asks for a piece and none is left of the one before.
class EventPieces {
public:
    EventPieces(const QString &conversationId, EventStreamBuilder::Snapshots snapshots,
                const StreamKnobs &knobs)
        : m_conversationId(conversationId)
        , m_snapshots(std::move(snapshots))
        , m_knobs(knobs)
        , m_end(knobs.crlf ? "\r\n" : "\n") {}

    std::optional<BodyPiece> operator()() {
        while (m_queued.isEmpty() && !m_ended)
            queueNextEvent();
        if (m_queued.isEmpty())
            return std::nullopt;
        return m_queued.takeFirst();
    }

private:
    QByteArray response(const QJsonValue &message, const QJsonValue &error) const {
        return WireFormat::compact(QJsonObject{{QStringLiteral("message"), message},
                                               {QStringLiteral("conversation_id"), m_conversationId},
                                               {QStringLiteral("error"), error}});
    }

    // Queues the blocks of the next reply event, or the stream's last block after them. Each block is
    // one written piece; "event" ties the pieces of a reply event together for the drop-after-events
    // fault.
    void queueNextEvent() {
        std::optional<QJsonObject> snapshot = m_stopped ? std::nullopt : m_snapshots();
        if (!snapshot) {
            if (m_knobs.done)
                queue({"data: [DONE]" + m_end + m_end, 0, 0});
            m_ended = true;
            return;
        }
        const int ordinal = ++m_ordinal;
        QByteArray bytes;
        if (ordinal == 1) {
            if (m_knobs.idAndRetry)
                bytes += "retry: 3000" + m_end;
            if (m_knobs.comments)
                bytes += ": stream of conversation " + m_conversationId.toUtf8() + m_end;
        }
        if (m_knobs.pingEvery > 0 && (ordinal - 1) % m_knobs.pingEvery == 0) {
            // The ping's data decodes as a stream response on purpose: a client that forgets to drop
            // keep-alives shows an error instead of quietly passing.
            bytes += "event: ping" + m_end + "data: " + response(QJsonValue::Null, QStringLiteral("ping")) +
                     m_end + m_end;
        }
        if (m_knobs.comments)
            bytes += ": event " + QByteArray::number(ordinal) + m_end;
        if (m_knobs.idAndRetry)
            bytes += "id: " + QByteArray::number(ordinal) + m_end;
        bytes += "data: " + response(*snapshot, QJsonValue::Null) + m_end + m_end;
        queue({bytes, ordinal == 1 ? 0 : m_knobs.paceMs, ordinal});
        if (m_knobs.invalidJsonAfter && *m_knobs.invalidJsonAfter == ordinal)
            queue({"data: {\"message\": {\"id\": " + m_end + m_end, 0, 0});
        if (m_knobs.errorAfter && *m_knobs.errorAfter == ordinal) {
            queue({"data: " + response(QJsonValue::Null, m_knobs.errorText) + m_end + m_end, m_knobs.paceMs,
                   0});
            m_stopped = true;
        }
    }

    void queue(const BodyPiece &block) {
        if (m_knobs.splitBytes <= 0) {
            m_queued.append(block);
            return;
        }
        for (qsizetype at = 0; at < block.bytes.size(); at += m_knobs.splitBytes) {
            m_queued.append({block.bytes.mid(at, m_knobs.splitBytes),
                             at == 0 ? block.delayMs : m_knobs.splitDelayMs, block.event});
        }
    }

    QString m_conversationId;
    EventStreamBuilder::Snapshots m_snapshots;
    StreamKnobs m_knobs;
    QByteArray m_end;
    QList<BodyPiece> m_queued;
    int m_ordinal = 0;
    bool m_stopped = false; // no more snapshots after an error event
    bool m_ended = false;
};

} // namespace

ReplyPrefixes::ReplyPrefixes(QString text, qsizetype from, int chunkChars)
    : m_text(std::move(text))
    , m_end(from)
    , m_step(qMax(1, chunkChars)) {}

std::optional<QString> ReplyPrefixes::next() {
    if (m_started && m_end >= m_text.size())
        return std::nullopt;
    m_started = true;
    m_end = qMin(m_text.size(), m_end + m_step);
    if (m_end < m_text.size() && m_text[m_end].isLowSurrogate())
        ++m_end;
    return m_text.left(m_end);
}

ResponsePlan EventStreamBuilder::build(const QString &conversationId, Snapshots snapshots,
                                       const StreamKnobs &knobs) {
    ResponsePlan plan;
    plan.setHeader("Content-Type", "text/event-stream; charset=utf-8");
    plan.setHeader("Cache-Control", "no-cache");
    plan.chunked = true;
    plan.morePieces = EventPieces(conversationId, std::move(snapshots), knobs);
    return plan;
}

QStringList EventStreamBuilder::prefixes(const QString &text, qsizetype from, int chunkChars) {
    QStringList result;
    ReplyPrefixes cursor(text, from, chunkChars);
    while (std::optional<QString> prefix = cursor.next())
        result.append(*prefix);
    return result;
}

} // namespace Emulator
