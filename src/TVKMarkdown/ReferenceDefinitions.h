#pragma once
// Link reference definitions as the parser records them, for a streamed reply whose text is
// parsed in parts: the definitions of the kept part are handed to each later parse as Markdown of
// their own, and a kept block is compiled again when a definition it could refer to changes.
// Internal to the module.
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringView>

namespace TVKMarkdown::detail {

// What a definition gives the links that name it, as the parser holds it (UTF-8, unescaped).
struct ReferenceDefinition {
    QByteArray url;
    QByteArray title;
    bool operator==(const ReferenceDefinition &) const = default;
};

// By label, normalized as the parser matches labels (case folded, white space collapsed).
using ReferenceDefinitions = QMap<QByteArray, ReferenceDefinition>;

// The definitions written as Markdown: parsed before a text, they define exactly these for it and
// add no block. Empty for no definitions.
QByteArray definitionsSource(const ReferenceDefinitions &definitions);

// The normalized labels that the links in source could name (a superset: every innermost bracketed
// span that could be a label).
QSet<QByteArray> referenceLabels(QStringView source);

// The labels defined differently (or only) in one of the two.
QSet<QByteArray> changedLabels(const ReferenceDefinitions &before, const ReferenceDefinitions &after);

} // namespace TVKMarkdown::detail
