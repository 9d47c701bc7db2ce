#pragma once
// Replies for the Markdown benchmarks, made to a size: a realistic mix of the blocks replies use,
// one long list, one long table, a run without break opportunities, Thai, inline code.
// Deterministic, so figures compare across runs.
#include <QString>
#include <QStringList>

#include <iterator>

namespace MarkdownCorpus {

inline QString section(int n) {
    const QString i = QString::number(n);
    switch (n % 6) {
    case 0:
        return QStringLiteral(
                   "## Step %1: set up the project\n\nFirst, make sure the **toolchain** is installed and "
                   "that `cmake --version` prints 3.25 or later. The *configure* step writes the build "
                   "files; see [the guide](https://docs.example.test/guide/%1) for details.\n\n")
            .arg(i);
    case 1:
        return QStringLiteral(
                   "```python\ndef handler_%1(request):\n    # Parse the body and answer with JSON.\n"
                   "    data = request.json()\n    if not data.get(\"name\"):\n        return {\"error\": "
                   "\"missing name\"}, 400\n"
                   "    return {\"hello\": data[\"name\"], \"n\": %1}\n```\n\n")
            .arg(i);
    case 2:
        return QStringLiteral(
                   "Things to check before you ship %1:\n\n1. The tests pass on a clean checkout.\n"
                   "2. The **release notes** mention every change.\n   - new options\n   - removed flags\n"
                   "3. Version numbers agree in all three places.\n\n")
            .arg(i);
    case 3:
        return QStringLiteral(
                   "| Option | Default | Meaning |\n|:--|:-:|--:|\n| `--jobs` | %1 | parallel builds |\n"
                   "| `--verbose` | off | print every command |\n| `--prefix` | /usr | where to install "
                   "|\n\n")
            .arg(i);
    case 4:
        return QStringLiteral(
                   "> **Note:** the cache is shared between builds %1, so a stale entry can hide a real "
                   "failure. Remove it with `rm -rf build/cache` when in doubt.\n\n")
            .arg(i);
    default:
        return QStringLiteral(
                   "In short, the build runs in \"three\" phases -- configure, compile and link -- and "
                   "each one can fail on its own. When it does, read the *first* error, not the last; "
                   "the rest usually follow from it (case %1).\n\n")
            .arg(i);
    }
}

inline QString mixed(qsizetype bytes) {
    QString text = QStringLiteral("Here is how to do it.\n\n");
    for (int n = 0; text.size() < bytes; ++n)
        text += section(n);
    return text.left(bytes);
}

inline QString longList(int items) {
    QString text = QStringLiteral("Here are the items:\n\n");
    for (int n = 1; n <= items; ++n)
        text +=
            QStringLiteral(
                "- Item %1: a **short** description with `code` and a [link](https://x.example.test/%1).\n")
                .arg(n);
    return text;
}

inline QString longTable(int rows) {
    QString text = QStringLiteral("| Name | Size | Notes |\n|---|--:|---|\n");
    for (int n = 1; n <= rows; ++n)
        text += QStringLiteral("| file-%1.txt | %2 KB | *generated* by `make` |\n").arg(n).arg(n * 7);
    return text;
}

// Letters and digits (deterministic), between which a line may not break: one unbroken run, as a
// base64 string or a minified line, or the same characters as ten-letter words. Markdown reads none
// of them.
inline QString lettersAndDigits(qsizetype bytes, bool unbroken) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text(bytes, Qt::Uninitialized);
    quint32 state = 12345;
    for (qsizetype i = 0; i < bytes; ++i) {
        state = state * 1103515245 + 12345;
        text[i] = !unbroken && i % 11 == 10 ? QLatin1Char(' ') : QLatin1Char(alphabet[(state >> 16) % 62]);
    }
    return text;
}

// Thai words written as Thai is, without spaces between them: the line breaker finds the words with
// the system's Thai dictionary. About `characters` long.
inline QString thai(qsizetype characters) {
    static const QStringView words[] = {u"\u0E17\u0E30\u0E40\u0E25",                    // sea
                                        u"\u0E41\u0E2A\u0E07",                          // light
                                        u"\u0E40\u0E23\u0E37\u0E2D",                    // boat
                                        u"\u0E04\u0E25\u0E37\u0E48\u0E19",              // wave
                                        u"\u0E1D\u0E31\u0E48\u0E07",                    // shore
                                        u"\u0E01\u0E25\u0E32\u0E07\u0E04\u0E37\u0E19"}; // night
    QString text;
    text.reserve(characters + 8);
    for (quint32 state = 12345; text.size() < characters;) {
        state = state * 1103515245 + 12345;
        text += words[(state >> 16) % std::size(words)];
    }
    return text;
}

// One paragraph of short inline code spans ("`x123` "), about `characters` long.
inline QString inlineCode(qsizetype characters) {
    QString text;
    text.reserve(characters + 8);
    for (quint32 state = 12345; text.size() < characters;) {
        state = state * 1103515245 + 12345;
        text += QStringLiteral("`x%1` ").arg((state >> 16) % 1000);
    }
    return text;
}

// Thumbs up with a skin tone (two surrogate pairs each), `units` UTF-16 code units at least; with
// `spaced`, a space after every fifth. Colour emoji: Qt decodes a bitmap for each glyph it measures.
inline QString skinTones(qsizetype units, bool spaced) {
    QString text;
    for (int n = 1; text.size() < units; ++n) {
        text += QStringView(u"\U0001F44D\U0001F3FD");
        if (spaced && n % 5 == 0)
            text += QLatin1Char(' ');
    }
    return text;
}

} // namespace MarkdownCorpus
