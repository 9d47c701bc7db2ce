#include "Emulator/EventStreamBuilder.h"

#include "Emulator/WireFormat.h"

namespace Emulator {

ResponsePlan EventStreamBuilder::build(const QString &conversationId, const QList<QJsonObject> &snapshots,
                                       const StreamKnobs &knobs) {
    const QByteArray end = knobs.crlf ? "\r\n" : "\n";
    const auto response = [&](const QJsonValue &message, const QJsonValue &error) {
        return WireFormat::compact(QJsonObject{{QStringLiteral("message"), message},
                                               {QStringLiteral("conversation_id"), conversationId},
                                               {QStringLiteral("error"), error}});
    };
    ResponsePlan plan;
    plan.setHeader("Content-Type", "text/event-stream; charset=utf-8");
    plan.setHeader("Cache-Control", "no-cache");
    plan.chunked = true;

    // Each block is one written piece; "event" ties the pieces of a reply event together for the
    // drop-after-events fault.
    QList<BodyPiece> blocks;
    QByteArray lead;
    if (knobs.idAndRetry)
        lead += "retry: 3000" + end;
    if (knobs.comments)
        lead += ": stream of conversation " + conversationId.toUtf8() + end;
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        const int ordinal = int(i) + 1;
        QByteArray bytes = i == 0 ? lead : QByteArray();
        if (knobs.pingEvery > 0 && i % knobs.pingEvery == 0) {
            // The ping's data decodes as a stream response on purpose: a client that forgets to drop
            // keep-alives shows an error instead of quietly passing.
            bytes += "event: ping" + end + "data: " + response(QJsonValue::Null, QStringLiteral("ping")) +
                     end + end;
        }
        if (knobs.comments)
            bytes += ": event " + QByteArray::number(ordinal) + end;
        if (knobs.idAndRetry)
            bytes += "id: " + QByteArray::number(ordinal) + end;
        bytes += "data: " + response(snapshots[i], QJsonValue::Null) + end + end;
        blocks.append({bytes, i == 0 ? 0 : knobs.paceMs, ordinal});
        if (knobs.invalidJsonAfter && *knobs.invalidJsonAfter == ordinal)
            blocks.append({"data: {\"message\": {\"id\": " + end + end, 0, 0});
        if (knobs.errorAfter && *knobs.errorAfter == ordinal) {
            blocks.append(
                {"data: " + response(QJsonValue::Null, knobs.errorText) + end + end, knobs.paceMs, 0});
            break;
        }
    }
    if (knobs.done)
        blocks.append({"data: [DONE]" + end + end, 0, 0});

    for (const BodyPiece &block : std::as_const(blocks)) {
        if (knobs.splitBytes <= 0) {
            plan.pieces.append(block);
            continue;
        }
        for (qsizetype at = 0; at < block.bytes.size(); at += knobs.splitBytes) {
            plan.pieces.append({block.bytes.mid(at, knobs.splitBytes),
                                at == 0 ? block.delayMs : knobs.splitDelayMs, block.event});
        }
    }
    return plan;
}

QStringList EventStreamBuilder::prefixes(const QString &text, qsizetype from, int chunkChars) {
    const qsizetype step = qMax(1, chunkChars);
    QStringList result;
    qsizetype at = from;
    while (at < text.size()) {
        at = qMin(text.size(), at + step);
        if (at < text.size() && text[at].isLowSurrogate())
            ++at;
        result.append(text.left(at));
    }
    if (result.isEmpty())
        result.append(text);
    return result;
}

} // namespace Emulator
