#pragma once
// A page that ships inside the app, cut into blocks of rich text that each lay out on their own, so
// that a view lays out only the blocks it shows: the headings and paragraphs of the page's body, and
// a paragraph kept as written (white-space: pre-wrap) cut between its lines into pieces of a few
// dozen lines, each but the first marked as continuing the one before (a view stacks those without
// a gap, so that they read as the paragraph did). The pages the app ships (scripts/make-licenses
// writes them) start each block on a line of its own and escape every "<" of their text, which is
// what the cut relies on. Any thread.
#include <QList>
#include <QString>

namespace Vantrel {

struct DocumentBlock {
    QString text;
    bool continues = false;

    bool operator==(const DocumentBlock &) const = default;
};

// A piece of a kept-as-written paragraph ends at the first boundary between two lines that are not
// blank once it holds this many lines: a blank line at a piece's edge would be lost.
inline constexpr int documentPieceLines = 40;

QList<DocumentBlock> documentBlocks(const QString &page);

} // namespace Vantrel
