/*
 * Builds Markdown test inputs as plain strings. `reply` joins whole sections from the builders in
 * `detail` until the text reaches the wanted size, while `hostile` repeats one costly pattern and
 * may cut the result to an exact length. The section or line number is the only thing that varies
 * the text, so equal arguments give equal strings. The characters are all ASCII, so a `QString`
 * size, which counts UTF-16 units, is also the size in bytes of UTF-8. The two arrays turn an
 * index into an enumerator, and the two name functions turn an enumerator into a label.
 */
#pragma once
// Replies shaped like real assistant answers, made to a size, and the hostile inputs the compiler
// must stay bounded on. Deterministic, so figures compare across runs; the streaming compiler's
// tests replay the same shapes at small sizes.
#include <QString>
#include <QStringList>

#include <algorithm>

namespace MarkdownReplyShapes {

// A new shape also needs an entry in `kShapes`, a label in `shapeName` and a case in the switch of
// `reply`.
enum class Shape {
    ListThenNote,    // a bullet list followed by a bold note, an ordered list after a bullet list
    HowTo,           // numbered steps with code fences inside their items
    InlineColons,    // inline code and step text holding "]:"
    ReferenceLinks,  // reference-style links, their definitions at the end
    TablesAfterLists // a short list, then a table
};

// The benchmarks select a shape by its position here, 0 to 4, so the order is part of what their
// arguments mean: reordering changes which shape a given argument measures.
inline constexpr Shape kShapes[] = {Shape::ListThenNote, Shape::HowTo, Shape::InlineColons,
                                    Shape::ReferenceLinks, Shape::TablesAfterLists};

// Without a default case, compilers can warn when an enumerator has no label. The result points to
// a string literal, so it stays valid for the whole run and nobody frees it.
inline const char *shapeName(Shape shape) {
    switch (shape) {
    case Shape::ListThenNote:
        return "listThenNote";
    case Shape::HowTo:
        return "howTo";
    case Shape::InlineColons:
        return "inlineColons";
    case Shape::ReferenceLinks:
        return "referenceLinks";
    case Shape::TablesAfterLists:
        return "tablesAfterLists";
    }
    return "";
}

namespace detail {

inline const QStringList &topics() {
    static const QStringList list{QStringLiteral("the build cache"),    QStringLiteral("the release branch"),
                                  QStringLiteral("the staging server"), QStringLiteral("the nightly backup"),
                                  QStringLiteral("the test fixtures"),  QStringLiteral("the API client"),
                                  QStringLiteral("the log rotation"),   QStringLiteral("the config loader")};
    return list;
}

// Wraps around the list of eight, so topic 9 is topic 1, "the release branch". `n` must not be
// negative, since the remainder would then be negative too and `at` needs a valid index.
inline QString topic(int n) {
    return topics().at(n % topics().size());
}

// Even sections get a two-sentence note and then a bullet list directly followed by an ordered
// one; odd sections get a three-sentence note and no further lists.
inline QString listThenNote(int n) {
    QString text =
        QStringLiteral("### Checking %1\n\nBefore you change %1, look at these places:\n\n").arg(topic(n));
    for (int i = 1; i <= 6; ++i)
        text +=
            QStringLiteral("- The **%1** entry in `settings-%2.toml`, which sets part %1 of the defaults\n")
                .arg(i)
                .arg(n);
    // The leading newline makes a blank line after the last bullet. Without it the note would be
    // read as a continuation of that item instead of a paragraph of its own.
    text += QStringLiteral("\n**Note:** ");
    for (int i = 0; i < 2 + n % 2; ++i)
        text += QStringLiteral(
                    "Changes to %1 take effect only after a restart, so plan the change for a quiet hour "
                    "and tell the people who depend on it. ")
                    .arg(topic(n + i));
    text += QStringLiteral("\n\n");
    if (n % 2 == 0) {
        text += QStringLiteral("Then, in order:\n\n- stop the service\n- take a snapshot\n\n");
        text += QStringLiteral(
            "1. Apply the change.\n2. Start the service again.\n3. Watch the log for a minute.\n\n");
    }
    return text;
}

// The fences are indented by three spaces, the column where the text after "1. " starts. That
// keeps each code block inside its step and lets the four steps form one list; with less
// indentation a fence would end the list.
inline QString howTo(int n) {
    QString text = QStringLiteral("Here is how to set up %1 (variant %2):\n\n").arg(topic(n)).arg(n);
    text += QStringLiteral(
                "1. Install the tools:\n\n   ```bash\n   sudo apt-get install -y build-essential curl\n"
                "   curl -fsSL https://get.example.test/%1 | sh\n   ```\n\n")
                .arg(n);
    text += QStringLiteral(
                "2. Create `config-%1.yaml` next to the project file:\n\n   ```yaml\n   name: demo-%1\n"
                "   retries: 3\n   paths:\n     - ./src\n     - ./tests\n   ```\n\n")
                .arg(n);
    text += QStringLiteral(
                "3. Load it from your code and skip the header row:\n\n   ```python\n   import yaml\n\n"
                "   with open(\"config-%1.yaml\") as f:\n       config = yaml.safe_load(f)\n"
                "   for row in rows[1:]:\n       handle(row, config[\"retries\"])\n   ```\n\n")
                .arg(n);
    text +=
        QStringLiteral("4. Run the checks with `make check` and read the *first* error if one appears.\n\n");
    return text;
}

inline QString inlineColons(int n) {
    QString text =
        QStringLiteral(
            "In Python, `items[1:]:` is not valid on its own; the colon belongs to the loop, as in "
            "`for x in items[1:]:`. A dictionary entry such as `d[\"key%1\"]: value` is a type "
            "annotation, not an assignment.\n\n")
            .arg(n);
    // Three numbers per section keep the steps from repeating: section 0 has 1 to 3, section 1 has
    // 4 to 6. "[1]:" looks like a link definition but is none, because "Step" comes before it and
    // a definition has to start its paragraph.
    text += QStringLiteral(
                "- Step [%1]: read the input with `data[start:]:` in mind\n- Step [%2]: slice `rows[:-1]` "
                "before the loop\n- Step [%3]: print `result[0]` to check it\n\n")
                .arg(3 * n + 1)
                .arg(3 * n + 2)
                .arg(3 * n + 3);
    text +=
        QStringLiteral("The error `KeyError: ['missing']: not found` means the key was never set; compare "
                       "`settings[\"mode\"]` with what %1 expects.\n\n")
            .arg(topic(n));
    return text;
}

inline QString referenceParagraph(int n) {
    // Both labels stay within 1 to 40, the range that `reply` defines at the end of the text. For
    // n = 3 they are 4 and 22; when n is a multiple of 20 they coincide.
    const int a = n % 40 + 1, b = (n * 7) % 40 + 1;
    QString text =
        QStringLiteral("The guide for %1 explains the options in detail; see [the setup notes][%2] and [the "
                       "troubleshooting page][%3]. Most people only need [defaults][%2] before they start.")
            .arg(topic(n))
            .arg(a)
            .arg(b);
    // A few paragraphs name a section by its own title.
    if (n % 10 == 0)
        text += QStringLiteral(" The section on [%1] covers the rest.")
                    .arg(n % 20 ? QStringLiteral("logging") : QStringLiteral("retries"));
    return text + QStringLiteral("\n\n");
}

inline QString tableAfterList(int n) {
    QString text =
        QStringLiteral("Two ways to deploy %1:\n\n- copy the files by hand\n- use the deploy script\n\n")
            .arg(topic(n));
    text += QStringLiteral("| Way | Time | Risk |\n|---|--:|---|\n");
    for (int i = 1; i <= 4; ++i)
        text += QStringLiteral("| way %1.%2 | %3 min | *%4* |\n")
                    .arg(n)
                    .arg(i)
                    .arg(i * 5)
                    .arg(i % 2 ? QStringLiteral("low") : QStringLiteral("medium"));
    // The leading newline ends the table. Directly below the rows, the sentence would be taken as
    // one more row.
    text += QStringLiteral("\nPick the script unless the server has no network access.\n\n");
    return text;
}

} // namespace detail

// A reply of the shape, at least `bytes` long, ending at a section boundary.
inline QString reply(Shape shape, qsizetype bytes) {
    // With a `bytes` of 27 or less, this greeting already satisfies the size and most shapes add
    // no section.
    QString text = QStringLiteral("Sure, here is what to do.\n\n");
    int n = 0;
    if (shape == Shape::ReferenceLinks) {
        // Leaves 1,920 characters for the definitions, which with the two named ones really take
        // 2,105, so the result still reaches `bytes`. The size is signed: for a small `bytes` the
        // bound is negative, no paragraph is added and the text is the greeting and the
        // definitions.
        while (text.size() < bytes - 40 * 48)
            text += detail::referenceParagraph(n++);
        for (int label = 1; label <= 40; ++label)
            text += QStringLiteral("[%1]: https://docs.example.test/guide/%1 \"Part %1\"\n").arg(label);
        text += QStringLiteral(
            "[logging]: https://docs.example.test/logging\n[retries]: <https://docs.example.test/retries>\n");
        return text;
    }
    while (text.size() < bytes) {
        switch (shape) {
        case Shape::ListThenNote:
            text += detail::listThenNote(n);
            break;
        case Shape::HowTo:
            text += detail::howTo(n);
            break;
        case Shape::InlineColons:
            text += detail::inlineColons(n);
            break;
        case Shape::TablesAfterLists:
            text += detail::tableAfterList(n);
            break;
        // This shape has returned above; the case only keeps the switch complete.
        case Shape::ReferenceLinks:
            break;
        }
        ++n;
    }
    return text;
}

// A new kind needs an entry in `kHostile`, a label in `hostileName` and a case in `hostile`.
enum class Hostile {
    LongParagraph,  // one paragraph of prose that keeps growing
    NestedList,     // one item holding a long nested list
    NestedEmphasis, // strong and emphasis nested thousands deep, each level holding a sentence
    DeepEmphasis,   // strong and emphasis nested a hundred thousand deep, a word each
    RaggedTable,    // a wide header and short rows, padded to the header's width
    LongList,       // many short list items
    NestedQuotes,   // block quotes nested sixteen thousand deep on every line
    WideTable,      // a header of four thousand columns and short rows, past the cell cap
    DenseEmphasis,  // paragraphs under the styled size, dense with emphasis marks, code and links
    DeepList        // items each indented one level deeper than the last, forty levels down, the rest there
};

// Benchmark arguments are positions in this array as well, so new kinds belong at the end.
inline constexpr Hostile kHostile[] = {Hostile::LongParagraph, Hostile::NestedList,  Hostile::NestedEmphasis,
                                       Hostile::DeepEmphasis,  Hostile::RaggedTable, Hostile::LongList,
                                       Hostile::NestedQuotes,  Hostile::WideTable,   Hostile::DenseEmphasis,
                                       Hostile::DeepList};

inline const char *hostileName(Hostile kind) {
    switch (kind) {
    case Hostile::LongParagraph:
        return "longParagraph";
    case Hostile::NestedList:
        return "nestedList";
    case Hostile::NestedEmphasis:
        return "nestedEmphasis";
    case Hostile::DeepEmphasis:
        return "deepEmphasis";
    case Hostile::RaggedTable:
        return "raggedTable";
    case Hostile::LongList:
        return "longList";
    case Hostile::NestedQuotes:
        return "nestedQuotes";
    case Hostile::WideTable:
        return "wideTable";
    case Hostile::DenseEmphasis:
        return "denseEmphasis";
    case Hostile::DeepList:
        return "deepList";
    }
    return "";
}

// The input at about the size the figures are named for (or `bytes` when given).
inline QString hostile(Hostile kind, qsizetype bytes = 0) {
    QString text;
    switch (kind) {
    case Hostile::LongParagraph: {
        const qsizetype size = bytes ? bytes : 1024 * 1024;
        // Each line ends in a single newline, which is only a soft break, so the paragraph never
        // ends.
        for (int n = 0; text.size() < size; ++n)
            text += QStringLiteral(
                        "Line %1 of the notes says that *each* step writes to `out/%1.log` and that the "
                        "[summary](https://x.example.test/%1) lists them all.\n")
                        .arg(n);
        break;
    }
    case Hostile::NestedList: {
        const qsizetype size = bytes ? bytes : 800 * 1024;
        // The bullets below are indented by three spaces, the content column of "1. ", and so they
        // all nest in this one item.
        text = QStringLiteral("1. Gather the files:\n");
        for (int n = 0; text.size() < size; ++n)
            text += QStringLiteral("   - file %1 from `data/%1.csv`, checked by **hand**\n").arg(n);
        break;
    }
    case Hostile::NestedEmphasis:
    case Hostile::DeepEmphasis: {
        // Openers of alternating emphasis and strong, each before its words, then the closers in
        // reverse.
        const bool deep = kind == Hostile::DeepEmphasis;
        const qsizetype size = bytes ? bytes : 980 * 1024;
        const QString words =
            deep ? QStringLiteral("w ")
                 : QStringLiteral("the words of this level, which go on for a while so that each "
                                  "level holds a sentence or two of text, much as a long answer "
                                  "would, with nothing special in it at all; ")
                       .repeated(2);
        QString open;
        QStringList closers;
        // Counts six characters for each closer, the length of " end**", so the loop stops when
        // openers and closers together make about `size`. That gives nearly 3,000 levels with the
        // long words and about 105,000 with "w ".
        for (int i = 0; open.size() + closers.size() * 6 < size; ++i) {
            const QLatin1String marker = i % 2 ? QLatin1String("**") : QLatin1String("*");
            open += marker + words;
            closers.append(QStringLiteral(" end") + marker);
        }
        // The innermost level must close first. Three deep levels give "*w **w *w " and then "
        // end* end** end*".
        std::reverse(closers.begin(), closers.end());
        const QString close = closers.join(QString());
        text = open + close;
        break;
    }
    case Hostile::RaggedTable:
    case Hostile::WideTable: {
        const bool wide = kind == Hostile::WideTable;
        const int columns = wide ? 4000 : 1100;
        text = QStringLiteral("|") + QStringLiteral(" c |").repeated(columns) + QLatin1Char('\n');
        text += QStringLiteral("|") + QStringLiteral("---|").repeated(columns) + QLatin1Char('\n');
        const qsizetype size = bytes ? bytes : 256 * 1024;
        // The ragged table has as many rows as columns, whatever `bytes` says: 1,100 short rows
        // padded to 1,100 cells make 1.21 million cells from 18,694 characters. A larger `bytes`
        // therefore returns it whole. The wide table instead adds rows until it reaches the size.
        for (int row = 0; wide ? text.size() < size : row < columns; ++row)
            text += QStringLiteral("| r%1 |\n").arg(row);
        break;
    }
    case Hostile::NestedQuotes: {
        const qsizetype size = bytes ? bytes : 256 * 1024;
        // The markers alone take 32,000 characters a line, so the default size is reached after
        // nine lines. Cut to 16 KB, the text is 8,192 markers and no words.
        const QString marks = QStringLiteral("> ").repeated(16000);
        for (int n = 0; text.size() < size; ++n)
            text += marks + QStringLiteral("level %1 of the quote\n").arg(n);
        break;
    }
    case Hostile::DenseEmphasis: {
        const qsizetype size = bytes ? bytes : 1024 * 1024;
        const QString sentence = QStringLiteral(
            "The *quick_ fox **jumps__ over _the* `lazy` dog and [runs](https://x.example.test/r) off. ");
        // The division rounds down: 682 sentences of 90 characters make 61,380, which keeps each
        // paragraph below 60 KB. The blank line separates it from the next.
        const QString paragraph = sentence.repeated(60 * 1024 / sentence.size()) + QStringLiteral("\n\n");
        while (text.size() < size)
            text += paragraph;
        break;
    }
    case Hostile::DeepList: {
        const qsizetype size = bytes ? bytes : 1024 * 1024;
        // Two spaces more than the line before is where that item's content starts, so each item
        // nests in the previous one. From n = 40 on the indentation stays at 80 spaces and the
        // items are siblings.
        for (int n = 0; text.size() < size; ++n)
            text +=
                QStringLiteral("  ").repeated(qMin(n, 40)) + QStringLiteral("- step %1 of the plan\n").arg(n);
        break;
    }
    case Hostile::LongList: {
        const qsizetype size = bytes ? bytes : 800 * 1024;
        for (int n = 0; text.size() < size; ++n)
            text += QStringLiteral("- Item %1: a **short** description with `code` and a "
                                   "[link](https://x.example.test/%1).\n")
                        .arg(n);
        break;
    }
    }
    // The cut ignores structure and can fall inside a link, a marker or a table row. Text shorter
    // than `bytes` is returned as it is, not padded.
    return bytes ? text.left(bytes) : text;
}

} // namespace MarkdownReplyShapes
