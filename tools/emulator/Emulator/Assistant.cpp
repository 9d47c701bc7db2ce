/*
 * Writes Markdown replies, titles and suggestions from templates and the prompt's own words, with
 * no state kept between calls, so a prompt and variant give the same text from run to run. topicOf
 * reduces the prompt to three keywords, the templates carry placeholders such as {k1}, and fill
 * puts the keywords in as the last step. Where there is a choice, a generator seeded from the
 * prompt makes it. Its numbers are used up in sequence, so adding, removing or moving a draw in
 * reply changes the choices after it.
 */
#include "Emulator/Assistant.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <random>

namespace Emulator {
namespace {

// Entries must be lower case, as they are compared with words of the lower-cased prompt. Words
// under four characters need no entry, because the pattern in topicOf skips them.
const QStringList stopWords{
    QStringLiteral("about"), QStringLiteral("could"),   QStringLiteral("does"),  QStringLiteral("from"),
    QStringLiteral("have"),  QStringLiteral("that"),    QStringLiteral("there"), QStringLiteral("this"),
    QStringLiteral("what"),  QStringLiteral("when"),    QStringLiteral("where"), QStringLiteral("which"),
    QStringLiteral("with"),  QStringLiteral("would"),   QStringLiteral("your"),  QStringLiteral("please"),
    QStringLiteral("tell"),  QStringLiteral("explain"), QStringLiteral("into"),  QStringLiteral("some"),
};

// A generator seeded from the prompt only (never from the process's hash seed), so every run agrees.
std::mt19937_64 generatorFor(const QString &prompt, int variant) {
    // The variant is hashed along with the prompt, so asking again with another number reseeds the
    // generator and can give a different reply to the same prompt.
    const QByteArray digest = QCryptographicHash::hash((prompt + u'#' + QString::number(variant)).toUtf8(),
                                                       QCryptographicHash::Md5);
    // Packs the first eight of the digest's sixteen bytes, the first ending up highest. The cast
    // to quint8 matters where char is signed: a byte of 0xff would otherwise widen to all ones and
    // wipe out the bytes already packed.
    quint64 seed = 0;
    for (int i = 0; i < 8; ++i)
        seed = (seed << 8) | quint8(digest[i]);
    return std::mt19937_64(seed);
}

// What the placeholders are filled from. The first three fields are distinct, lower-case and never
// empty; the other three derive from the first keyword alone.
struct Topic {
    QString first, second, third;
    QString ident; // snake_case identifier for code
    QString Ident; // CamelCase identifier for code
    QString slug;  // for link paths
};

// Takes the first three distinct words that are not stop words, in prompt order. "Explain the
// borrow checker in Rust" gives borrow, checker and rust: "explain" is a stop word, "the" and "in"
// are too short.
Topic topicOf(const QString &prompt) {
    // A letter and at least three more letters, digits, apostrophes or hyphens, in any script.
    // "step-by-step" therefore counts as one keyword.
    static const QRegularExpression word(QStringLiteral("\\p{L}[\\p{L}\\p{N}'-]{3,}"));
    QStringList keywords;
    for (auto it = word.globalMatch(prompt.toLower()); it.hasNext() && keywords.size() < 3;) {
        const QString candidate = it.next().captured();
        if (!stopWords.contains(candidate) && !keywords.contains(candidate))
            keywords.append(candidate);
    }
    // Tops the list up to exactly three, which the indexing below relies on. Three fallbacks are
    // enough even when the prompt already used one: "ideas" alone is followed by "examples" and
    // "details".
    for (const QString &fallback :
         {QStringLiteral("ideas"), QStringLiteral("examples"), QStringLiteral("details")}) {
        if (keywords.size() < 3 && !keywords.contains(fallback))
            keywords.append(fallback);
    }
    Topic topic{keywords[0], keywords[1], keywords[2], {}, {}, {}};
    // Code snippets need a plain identifier, so a keyword with an accent, apostrophe or hyphen is
    // replaced by "items" there. The prose still shows the keyword itself, and the slug
    // percent-encodes it: "café" becomes "caf%C3%A9".
    static const QRegularExpression asciiWord(QStringLiteral("^[a-z][a-z0-9]*$"));
    const QString base = asciiWord.match(topic.first).hasMatch() ? topic.first : QStringLiteral("items");
    topic.ident = base;
    topic.Ident = base.left(1).toUpper() + base.mid(1);
    topic.slug = QString::fromLatin1(QUrl::toPercentEncoding(topic.first));
    return topic;
}

template <typename Generator>
QString pick(const QStringList &options, Generator &generator) {
    // Uses up one number per call. The list must not be empty, or the remainder would divide by
    // zero.
    return options[qsizetype(generator() % quint64(options.size()))];
}

// The replacements run one after another over the whole text. That cannot expand an inserted
// keyword again, because keywords hold no braces. Matching is case-sensitive, which keeps {k1}
// apart from the capitalised {K1}, and other braces, as in code, stay untouched.
QString fill(QString text, const Topic &topic) {
    return text.replace(QStringLiteral("{k1}"), topic.first)
        .replace(QStringLiteral("{k2}"), topic.second)
        .replace(QStringLiteral("{k3}"), topic.third)
        .replace(QStringLiteral("{K1}"), topic.first.left(1).toUpper() + topic.first.mid(1))
        .replace(QStringLiteral("{ident}"), topic.ident)
        .replace(QStringLiteral("{Ident}"), topic.Ident)
        .replace(QStringLiteral("{slug}"), topic.slug);
}

// Returns a fenced block with its placeholders still in place, for the caller to fill. A language
// without an entry would give an empty block. The JSON snippet can quote keywords directly, as
// they contain neither quotation marks nor backslashes.
QString codeBlock(const QString &language) {
    static const QHash<QString, QString> snippets{
        {QStringLiteral("python"),
         QStringLiteral("def summarize_{ident}(items):\n    \"\"\"Count the items of each kind.\"\"\"\n"
                        "    counts = {}\n    for item in items:\n        counts[item.kind] = "
                        "counts.get(item.kind, 0) + 1\n"
                        "    return counts")},
        {QStringLiteral("cpp"),
         QStringLiteral("#include <map>\n#include <string>\n#include <vector>\n\n"
                        "std::map<std::string, int> count{Ident}(const std::vector<std::string> &items) {\n"
                        "    std::map<std::string, int> counts;\n    for (const auto &item : items)\n"
                        "        ++counts[item];\n    return counts;\n}")},
        {QStringLiteral("javascript"),
         QStringLiteral("export function count{Ident}(items) {\n  return items.reduce((counts, item) => {\n"
                        "    counts[item] = (counts[item] ?? 0) + 1;\n    return counts;\n  }, {});\n}")},
        {QStringLiteral("rust"),
         QStringLiteral("use std::collections::HashMap;\n\nfn count_{ident}(items: &[&str]) -> "
                        "HashMap<String, usize> {\n"
                        "    let mut counts = HashMap::new();\n    for item in items {\n"
                        "        *counts.entry(item.to_string()).or_insert(0) += 1;\n    }\n    counts\n}")},
        {QStringLiteral("sql"),
         QStringLiteral("SELECT kind, COUNT(*) AS total\nFROM {ident}\nGROUP BY kind\nORDER BY total DESC;")},
        {QStringLiteral("bash"),
         QStringLiteral(
             "#!/usr/bin/env bash\nset -euo pipefail\nsort {ident}.txt | uniq -c | sort -rn | head -n 10")},
        {QStringLiteral("go"),
         QStringLiteral(
             "func Count{Ident}(items []string) map[string]int {\n\tcounts := make(map[string]int)\n"
             "\tfor _, item := range items {\n\t\tcounts[item]++\n\t}\n\treturn counts\n}")},
        {QStringLiteral("json"),
         QStringLiteral(
             "{\n  \"topic\": \"{k1}\",\n  \"related\": [\"{k2}\", \"{k3}\"],\n  \"confidence\": 0.87\n}")},
    };
    return QStringLiteral("```") + language + u'\n' + snippets.value(language) + QStringLiteral("\n```");
}

} // namespace

// Puts an intro first and a closing last, with six sections between them in shuffled order.
QString Assistant::reply(const QString &prompt, int variant) {
    auto generator = generatorFor(prompt, variant);
    const Topic topic = topicOf(prompt);

    const QString intro = pick(
        {
            QStringLiteral("Here is a short overview of **{k1}**, with a few notes on *{k2}* and `{k3}`. For "
                           "background, "
                           "the [{k1} primer](https://example.com/docs/{slug}) is a good place to start."),
            QStringLiteral(
                "Good question! **{K1}** comes up often, and it is easier to follow once *{k2}* is clear. "
                "See [this guide](https://example.com/guides/{slug}) for a longer treatment, and ~~skip~~ "
                "revisit `{k3}` later."),
            QStringLiteral(
                "Let's look at *{k1}* step by step. The ***short answer***: it depends on {k2}, and the "
                "[reference](https://example.com/reference/{slug}) explains the `{k3}` part in depth."),
        },
        generator);
    // Just the heading is drawn; the list is fixed. The two spaces before its fourth dash nest
    // that item under the one above.
    const QString bullets =
        pick({QStringLiteral("## Key points"), QStringLiteral("## {K1} at a glance"),
              QStringLiteral("### The short version")},
             generator) +
        QStringLiteral(
            "\n\n- **{K1}** shapes most of the outcome\n- *{k2}* matters more than it first seems\n"
            "- Keep `{k3}` small and well named\n  - smaller pieces are easier to test\n"
            "- Read the [notes](https://example.com/notes/{slug}) before changing anything");
    // The bare ">" line in the first option keeps its two paragraphs inside a single quote.
    const QString quote = pick(
        {
            QStringLiteral("> The best way to understand {k1} is to try it on a small example first.\n>\n"
                           "> Then grow it one step at a time."),
            QStringLiteral("> Simple things should be simple, and {k2} should be possible."),
        },
        generator);
    // The colons in the second row align the columns left, centre and right. Keywords cannot
    // contain a pipe, so filling them in leaves the column count alone.
    const QString table =
        QStringLiteral("| Aspect | {K1} | {k2} |\n|:--|:--:|--:|\n| Effort | low | medium |\n"
                       "| Risk | *small* | **larger** |\n| Typical use | `{k3}` | reports |");
    const QString steps = QStringLiteral("1. Start with a small sample of {k1}.\n2. Compare it with {k2}.\n"
                                         "3. Write down what changed.\n4. Repeat with `{k3}`.");
    // Each name must also be a key in codeBlock. Shuffling the list and taking its first two
    // entries gives two different languages without a redraw.
    QStringList languages{QStringLiteral("python"), QStringLiteral("cpp"), QStringLiteral("javascript"),
                          QStringLiteral("rust"),   QStringLiteral("sql"), QStringLiteral("bash"),
                          QStringLiteral("go"),     QStringLiteral("json")};
    std::shuffle(languages.begin(), languages.end(), generator);
    QStringList middle{bullets, quote, table, codeBlock(languages[0]), steps, codeBlock(languages[1])};
    std::shuffle(middle.begin(), middle.end(), generator);
    const QString closing = pick(
        {
            QStringLiteral("I hope this helps! Ask me about **{k2}** if you want to go deeper."),
            QStringLiteral("That covers the essentials of *{k1}*. Want an example that uses {k3}?"),
        },
        generator);
    // Blank lines between the parts keep Markdown from running one block into the next. Filling
    // after the join lets one pass cover every section with the same topic.
    return fill(QStringList{intro, middle.join(QStringLiteral("\n\n")), closing}.join(QStringLiteral("\n\n")),
                topic);
}

// Begins with a blank line, so text appended to a reply that was cut off starts a new paragraph.
// Nothing is drawn here; the keywords match those of reply for the same prompt.
QString Assistant::continuation(const QString &prompt) {
    return fill(
        QStringLiteral("\n\nTo pick up where I left off: once **{k1}** works on a small sample, widen it "
                       "carefully.\n\n- check *{k2}* again\n- measure `{k3}` before and after"),
        topicOf(prompt));
}

QString Assistant::title(const QString &prompt) {
    QStringList words = prompt.simplified().split(u' ', Qt::SkipEmptyParts).mid(0, 5);
    if (words.isEmpty())
        return QStringLiteral("New chat");
    QString title = words.join(u' ');
    while (!title.isEmpty() && title.back().isPunct())
        title.chop(1);
    return title.isEmpty() ? QStringLiteral("New chat") : title.left(1).toUpper() + title.mid(1);
}

QStringList Assistant::suggestions(const QString &prompt, int count) {
    const Topic topic = topicOf(prompt);
    const QStringList pool{
        QStringLiteral("Tell me more about {k1}"),
        QStringLiteral("Give me an example of {k2}"),
        QStringLiteral("How does {k1} compare to {k2}?"),
        QStringLiteral("What are common mistakes with {k1}?"),
        QStringLiteral("Summarize this in one sentence"),
        QStringLiteral("Write a short poem about {k3}"),
    };
    // The variant is fixed at 0, so all variants of a reply share the same suggestions.
    auto generator = generatorFor(prompt, 0);
    const qsizetype start = qsizetype(generator() % quint64(pool.size()));
    QStringList result;
    // Walks the pool from the drawn start and wraps round: with six entries, a start of 4 and a
    // count of 3 it takes 4, 5 and 0. A count above six repeats entries, and zero or less gives an
    // empty list.
    for (int i = 0; i < count; ++i)
        result.append(fill(pool[(start + i) % pool.size()], topic));
    return result;
}

} // namespace Emulator
