/*
 * Cuts an HTML page into blocks in one pass. The text between the body tags is scanned line by
 * line, a line opening with "<" closes the block before it, and each closed block is stored whole
 * or, if kept as written, handed on to be split between its lines. Scanning works on views into
 * the page, and only the finished blocks own their text.
 */
#include "Vantrel/UI/Settings/DocumentBlocks.h"

namespace Vantrel {

namespace {

const QLatin1String keptAsWritten("<p style=\"white-space: pre-wrap\">");
const QLatin1String paragraphEnd("</p>");

// The paragraph's text cut between its lines, each piece a paragraph of its own.
void appendPieces(QStringView text, QList<DocumentBlock> &blocks) {
    const QList<QStringView> lines = text.split(QLatin1Char('\n'));
    const auto piece = [&lines](qsizetype from, qsizetype to) {
        QString block = keptAsWritten;
        for (qsizetype i = from; i < to; ++i) {
            if (i > from)
                block += QLatin1Char('\n');
            block += lines.at(i);
        }
        return block + paragraphEnd;
    };
    qsizetype start = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (i - start >= documentPieceLines && !lines.at(i - 1).trimmed().isEmpty() &&
            !lines.at(i).trimmed().isEmpty()) {
            blocks.append({piece(start, i), start > 0});
            start = i;
        }
    }
    blocks.append({piece(start, lines.size()), start > 0});
}

} // namespace

QList<DocumentBlock> documentBlocks(const QString &page) {
    QStringView body(page);
    if (const qsizetype open = body.indexOf(QLatin1String("<body>")); open >= 0)
        body = body.mid(open + 6);
    if (const qsizetype close = body.lastIndexOf(QLatin1String("</body>")); close >= 0)
        body = body.first(close);

    QList<DocumentBlock> blocks;
    const auto finish = [&blocks](QStringView block) {
        block = block.trimmed();
        if (block.isEmpty())
            return;
        if (block.startsWith(keptAsWritten) && block.endsWith(paragraphEnd))
            appendPieces(
                block.sliced(keptAsWritten.size(), block.size() - keptAsWritten.size() - paragraphEnd.size()),
                blocks);
        else
            blocks.append({block.toString()});
    };
    qsizetype start = 0;
    qsizetype lineStart = 0;
    while (lineStart < body.size()) {
        // A block's own first line is no boundary, hence the strict comparison; without it an
        // empty block would be closed there.
        if (lineStart > start && body.at(lineStart) == QLatin1Char('<')) {
            finish(body.sliced(start, lineStart - start));
            start = lineStart;
        }
        const qsizetype newline = body.indexOf(QLatin1Char('\n'), lineStart);
        if (newline < 0)
            break;
        lineStart = newline + 1;
    }
    // The last block has no later "<" line to close it.
    finish(body.sliced(start));
    return blocks;
}

} // namespace Vantrel
