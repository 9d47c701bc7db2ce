/*
 * Renders JSON values as indented lines and compares two such lists of lines. jsonLines() walks
 * the value recursively and leaves scalars and object keys to compactJson(). diffLines() builds a
 * table of longest common subsequences and walks it from the start to mark each line as kept,
 * removed or added.
 */
#include "Platform/Dump/Dump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace Platform::Dump {
namespace {

// Writes one value. lead, the quoted key, goes on the first line and trail, the comma, on the
// last, so a nested object opens behind its key and closes with the comma. An object with a = 1
// and an empty array b takes four lines: the brace, "a": 1 with a comma, "b": [] without one, and
// the closing brace.
void appendLines(QStringList &out, const QString &indent, const QString &lead, const QJsonValue &value,
                 const QString &trail) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out << indent + lead + QStringLiteral("{}") + trail;
            return;
        }
        out << indent + lead + QStringLiteral("{");
        const QStringList keys = object.keys(); // sorted
        // Keys go through compactJson() too, which quotes them and escapes special characters.
        for (qsizetype i = 0; i < keys.size(); ++i)
            appendLines(out, indent + QStringLiteral("  "), compactJson(keys[i]) + QStringLiteral(": "),
                        object.value(keys[i]), i + 1 < keys.size() ? QStringLiteral(",") : QString());
        out << indent + QStringLiteral("}") + trail;
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out << indent + lead + QStringLiteral("[]") + trail;
            return;
        }
        out << indent + lead + QStringLiteral("[");
        for (qsizetype i = 0; i < array.size(); ++i)
            appendLines(out, indent + QStringLiteral("  "), QString(), array.at(i),
                        i + 1 < array.size() ? QStringLiteral(",") : QString());
        out << indent + QStringLiteral("]") + trail;
    } else {
        out << indent + lead + compactJson(value) + trail;
    }
}

} // namespace

QString compactJson(const QJsonValue &value) {
    if (value.isUndefined())
        return QStringLiteral("undefined");
    // QJsonDocument writes only objects and arrays: wrap the value and strip the brackets.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Drops the first and last byte, the brackets: [42] becomes 42.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QStringList jsonLines(const QJsonValue &value) {
    QStringList out;
    appendLines(out, QString(), QString(), value, QString());
    return out;
}

std::optional<QString> diffLines(const std::optional<QStringList> &beforeLines, const QStringList &after) {
    const QStringList before = beforeLines ? *beforeLines : QStringList{QStringLiteral("nil")};
    // An absent before always gives a difference, even when after is the single line "nil".
    if (beforeLines && before == after)
        return std::nullopt;
    const auto n = std::size_t(before.size());
    const auto m = std::size_t(after.size());
    QStringList out;
    // Beyond this size a longest-common-subsequence table costs too much for a log line.
    if (n * m > 4'000'000) {
        // Removes all old lines, then adds all new ones. 2000 by 2000 lines still get the table;
        // 2001 by 2000 do not.
        for (const QString &line : before)
            out << QStringLiteral("- ") + line;
        for (const QString &line : after)
            out << QStringLiteral("+ ") + line;
        return out.join(QLatin1Char('\n'));
    }
    // common[i][j]: length of the longest common subsequence of before[i..] and after[j..].
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    // Filled from the end, since each cell needs its neighbours below and to the right. The extra
    // row and column stay 0 and stand for an exhausted side.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = before[qsizetype(i)] == after[qsizetype(j)]
                               ? common[i + 1][j + 1] + 1
                               : std::max(common[i + 1][j], common[i][j + 1]);
    std::size_t i = 0, j = 0;
    // For a, b, c against a, c, d: a is kept; at b against c, dropping b leaves a common length of
    // 1 and skipping c leaves 0, so b is removed; c is kept and d is added.
    while (i < n || j < m) {
        if (i < n && j < m && before[qsizetype(i)] == after[qsizetype(j)]) {
            out << QStringLiteral("  ") + before[qsizetype(i)];
            ++i;
            ++j;
        } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
            // A tie also lands here, so a replaced line shows its old text before the new. The
            // bounds tests come first because the table has no row n + 1 or column m + 1.
            out << QStringLiteral("- ") + before[qsizetype(i++)];
        } else {
            out << QStringLiteral("+ ") + after[qsizetype(j++)];
        }
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace Platform::Dump
