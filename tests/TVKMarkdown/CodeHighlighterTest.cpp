#include "Support/Await.h"
#include "Support/TestMain.h"

#include "Platform/Async/Spawn.h"
#include "Platform/Highlighter/HighlightJsEngine.h"
#include "TVKMarkdown/CodeHighlighter.h"

#include <QSet>
#include <QTest>

#include <deque>

using namespace TVKMarkdown;
using Platform::HighlightOutcome;

namespace {

// Records what the highlighter asks of its engine; knows only the languages it is given.
struct FakeEngine final : Platform::SyntaxHighlighter {
    QStringList themes;
    QStringList languages;
    QStringList known{QStringLiteral("java"), QStringLiteral("html"), QStringLiteral("python")};
    bool ignoreIllegals = false;

    bool setTheme(const QString &name) override {
        themes << name;
        return true;
    }
    void setIgnoreIllegals(bool ignore) override { ignoreIllegals = ignore; }
    QCoro::Task<HighlightOutcome> highlight(QString code, QString language) override {
        languages << language;
        HighlightOutcome outcome;
        outcome.status = known.contains(language) ? HighlightOutcome::Status::Highlighted
                                                  : HighlightOutcome::Status::UnknownLanguage;
        outcome.tokens = {{code, {}}};
        co_return outcome;
    }
};

// Every highlighting waits until the test lets the oldest one still running finish.
struct GatedEngine final : Platform::SyntaxHighlighter {
    QStringList codes; // in the order they reached the engine
    std::deque<std::shared_ptr<Platform::Wakeup>> gates;

    bool setTheme(const QString &) override { return true; }
    void setIgnoreIllegals(bool) override {}
    QCoro::Task<HighlightOutcome> highlight(QString code, QString language) override {
        codes << code;
        auto gate = Platform::Wakeup::make();
        gates.push_back(gate);
        co_await gate->wait();
        co_return HighlightOutcome{HighlightOutcome::Status::Highlighted, {{code, {}}}, {}};
    }
    void releaseOldest() {
        gates.front()->wake();
        gates.pop_front();
    }
};

template <typename Engine>
struct Harness {
    Engine *engine = nullptr;
    int made = 0;
    DefaultCodeHighlighter highlighter{[this]() -> std::unique_ptr<Platform::SyntaxHighlighter> {
        ++made;
        auto fake = std::make_unique<Engine>();
        engine = fake.get();
        return fake;
    }};
};

std::optional<StyledText> highlight(CodeHighlighter &highlighter, const QString &code,
                                    std::optional<QString> language) {
    return TestSupport::awaitTask(highlighter.highlight(code, language, std::nullopt));
}

QString plainOf(const std::optional<StyledText> &text) {
    return text ? text->plainText() : QStringLiteral("<nothing>");
}

} // namespace

class CodeHighlighterTest : public QObject {
    Q_OBJECT
private slots:
    void languageRules_data() {
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("no language is java") << std::optional<QString>() << QStringList{"java"};
        QTest::newRow("known language") << std::optional<QString>("python") << QStringList{"python"};
        QTest::newRow("html block") << std::optional<QString>("html") << QStringList{"html"};
        QTest::newRow("unknown retried as java")
            << std::optional<QString>("brainfudge") << QStringList{"brainfudge", "java"};
    }
    void languageRules() {
        QFETCH(std::optional<QString>, language);
        QFETCH(QStringList, asked);
        Harness<FakeEngine> h;
        const auto text = highlight(h.highlighter, QStringLiteral("x = 1"), language);
        QVERIFY(text);
        QCOMPARE(text->plainText(), QStringLiteral("x = 1"));
        QCOMPARE(h.engine->languages, asked);
        QVERIFY(h.engine->ignoreIllegals);
    }

    void themeSwitchesOnceAndOnlyOnChange() {
        Harness<FakeEngine> h;
        h.highlighter.setTheme(CodeHighlighterTheme::Light);
        QCOMPARE(h.made, 0); // the same theme makes no engine
        h.highlighter.setTheme(CodeHighlighterTheme::Dark);
        h.highlighter.setTheme(CodeHighlighterTheme::Dark);
        QCOMPARE(h.made, 1);
        // Made with the theme then current, and switched never again by the repeat.
        QCOMPARE(h.engine->themes, QStringList{"atom-one-dark"});
        h.highlighter.setTheme(CodeHighlighterTheme::Light);
        QCOMPARE(h.engine->themes, (QStringList{"atom-one-dark", "xcode"}));
    }

    void failedEngineGivesNothingAndIsNotRetried() {
        int made = 0;
        DefaultCodeHighlighter highlighter([&made]() -> std::unique_ptr<Platform::SyntaxHighlighter> {
            ++made;
            return nullptr;
        });
        QVERIFY(!highlight(highlighter, QStringLiteral("a"), std::nullopt));
        highlighter.setTheme(CodeHighlighterTheme::Dark);
        QVERIFY(!highlight(highlighter, QStringLiteral("b"), QStringLiteral("java")));
        QCOMPARE(made, 1);
    }

    void resultsAreCachedByCodeLanguageAndTheme() {
        Harness<FakeEngine> h;
        highlight(h.highlighter, QStringLiteral("a"), QStringLiteral("java"));
        highlight(h.highlighter, QStringLiteral("a"), QStringLiteral("java"));
        QCOMPARE(h.engine->languages.size(), 1);
        highlight(h.highlighter, QStringLiteral("a"), QStringLiteral("python"));
        h.highlighter.setTheme(CodeHighlighterTheme::Dark);
        highlight(h.highlighter, QStringLiteral("a"), QStringLiteral("java"));
        QCOMPARE(h.engine->languages.size(), 3);
    }

    // A growing code block asks again with every update of the reply: of the requests for one code
    // item, only the newest still waiting is highlighted; those it replaces give nothing at once.
    void newerRequestForACodeItemReplacesItsWaitingOne() {
        Harness<GatedEngine> h;
        const CodeItemPlace first{QStringLiteral("m"), 1}, second{QStringLiteral("m"), 2},
            other{QStringLiteral("n"), 1};
        auto running = h.highlighter.highlight(QStringLiteral("a"), std::nullopt, first);
        auto replaced = h.highlighter.highlight(QStringLiteral("b1"), std::nullopt, second);
        auto elsewhere = h.highlighter.highlight(QStringLiteral("c"), std::nullopt, other);
        auto newest = h.highlighter.highlight(QStringLiteral("b2"), std::nullopt, second);
        auto unplaced = h.highlighter.highlight(QStringLiteral("d"), std::nullopt, std::nullopt);
        QCOMPARE(plainOf(TestSupport::awaitTask(std::move(replaced))), QStringLiteral("<nothing>"));
        // The one already running is not replaced by a request for its own place.
        auto again = h.highlighter.highlight(QStringLiteral("a2"), std::nullopt, first);
        for (int finished = 0; finished < 5; ++finished) {
            QTRY_COMPARE_WITH_TIMEOUT(h.engine->gates.size(), size_t(1), TestSupport::eventWaitMs);
            h.engine->releaseOldest();
        }
        QCOMPARE(plainOf(TestSupport::awaitTask(std::move(running))), QStringLiteral("a"));
        QCOMPARE(plainOf(TestSupport::awaitTask(std::move(elsewhere))), QStringLiteral("c"));
        QCOMPARE(plainOf(TestSupport::awaitTask(std::move(newest))), QStringLiteral("b2"));
        QCOMPARE(plainOf(TestSupport::awaitTask(std::move(unplaced))), QStringLiteral("d"));
        QCOMPARE(plainOf(TestSupport::awaitTask(std::move(again))), QStringLiteral("a2"));
        QCOMPARE(h.engine->codes, (QStringList{"a", "c", "b2", "d", "a2"}));
    }

    void oversizedCodeStaysPlain() {
        Harness<FakeEngine> h;
        QVERIFY(!highlight(h.highlighter,
                           QString(DefaultCodeHighlighter::kMaxCodeLength + 1, QLatin1Char('x')),
                           std::nullopt));
        QCOMPARE(h.made, 0);
    }

    // The real engine: every language replies use comes out in several colours, under both themes.
    void everyListedLanguageIsColoured_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("python") << "python"
                                << "def f(x):\n    # note\n    return \"s\" + str(42)\n";
        QTest::newRow("javascript") << "javascript"
                                    << "// c\nconst f = (x) => { return 'a' + 1; };\n";
        QTest::newRow("typescript") << "typescript"
                                    << "interface A { x: number }\nconst a: A = { x: 1 }; // c\n";
        QTest::newRow("bash") << "bash"
                              << "#!/bin/bash\n# c\nfor f in *.txt; do echo \"$f\"; done\n";
        QTest::newRow("json") << "json"
                              << "{\"a\": 1, \"b\": [true, null, \"s\"]}\n";
        QTest::newRow("java") << "java"
                              << "public class A { /* c */ int f() { return \"s\".length() + 1; } }\n";
        QTest::newRow("c") << "c"
                           << "#include <stdio.h>\nint main(void) { printf(\"hi\\n\"); return 0; }\n";
        QTest::newRow("cpp") << "cpp"
                             << "#include <vector>\nint main() { std::vector<int> v{1}; return 0; } // c\n";
        QTest::newRow("csharp")
            << "csharp"
            << "using System;\nclass A { static void Main() { Console.WriteLine(\"s\"); } }\n";
        QTest::newRow("go") << "go"
                            << "package main\nimport \"fmt\"\nfunc main() { fmt.Println(1) } // c\n";
        QTest::newRow("rust") << "rust"
                              << "fn main() { let x: i32 = 5; println!(\"{}\", x); } // c\n";
        QTest::newRow("swift")
            << "swift"
            << "import Foundation\nlet x: Int = 5 // c\nfunc f() -> String { return \"s\" }\n";
        QTest::newRow("kotlin") << "kotlin"
                                << "fun main() { val x = \"s\"; println(x + 1) } // c\n";
        QTest::newRow("sql") << "sql"
                             << "SELECT name, COUNT(*) FROM users WHERE id = 'a' GROUP BY name; -- c\n";
        QTest::newRow("html") << "html"
                              << "<!DOCTYPE html>\n<div class=\"a\">text<!-- c --></div>\n";
        QTest::newRow("css") << "css"
                             << "body { color: #fff; margin: 0 auto; } /* c */\n";
        QTest::newRow("yaml") << "yaml"
                              << "key: value\nlist:\n  - 1\n  - \"s\" # c\n";
    }
    void everyListedLanguageIsColoured() {
        QFETCH(QString, language);
        QFETCH(QString, code);
        static DefaultCodeHighlighter highlighter;
        for (auto theme : {CodeHighlighterTheme::Light, CodeHighlighterTheme::Dark}) {
            highlighter.setTheme(theme);
            const auto text = highlight(highlighter, code, language);
            QVERIFY2(text, qPrintable(language));
            QCOMPARE(text->plainText(), code);
            QSet<QRgb> colours;
            for (const auto &run : text->runs())
                colours.insert(run.attributes->foregroundColor->rgb());
            QVERIFY2(colours.size() >= 3,
                     qPrintable(QStringLiteral("%1: %2 colours").arg(language).arg(colours.size())));
        }
    }

    // The process's highlighter ends when asked, with its script engine and the engine's thread: a
    // process that showed code through it leaves nothing for the leak check at its exit.
    void sharedHighlighterEnds() {
        QVERIFY(highlight(sharedCodeHighlighter(), QStringLiteral("int a;"), QStringLiteral("java")));
        endSharedCodeHighlighter();
        // A later use makes a new one, which ends the same way.
        QVERIFY(highlight(sharedCodeHighlighter(), QStringLiteral("int b;"), QStringLiteral("java")));
        endSharedCodeHighlighter();
    }

    void realEngineReportsUnknownLanguagesAndMissingScripts() {
        QVERIFY(!Platform::HighlightJsEngine::make(QStringLiteral("/nonexistent/highlight.js")));
        auto engine = Platform::HighlightJsEngine::make();
        QVERIFY(engine);
        const auto outcome =
            TestSupport::awaitTask(engine->highlight(QStringLiteral("x"), QStringLiteral("nope")));
        QCOMPARE(outcome.status, HighlightOutcome::Status::UnknownLanguage);
    }

    // An engine that goes with highlightings still queued on its thread resumes their callers with a
    // failed outcome: none stays suspended, holding its frame, for ever.
    void queuedHighlightingsEndWithTheEngine() {
        auto engine = Platform::HighlightJsEngine::make();
        QList<HighlightOutcome::Status> ended;
        auto record = [&ended](QCoro::Task<HighlightOutcome> task) -> QCoro::Task<> {
            ended.append((co_await task).status);
        };
        // The first keeps the thread busy; the two asked meanwhile wait in its queue.
        const QString longCode = QStringLiteral("int a = \"s\" + 1; // c\n").repeated(20000);
        Platform::spawn(record(engine->highlight(longCode, QStringLiteral("java"))));
        // Time for the first to reach the thread, which says nothing when it has; on a machine too
        // slow for that all three wait in the queue, and the outcome to check is the same.
        QTest::qWait(100);
        Platform::spawn(record(engine->highlight(QStringLiteral("int b;"), QStringLiteral("java"))));
        Platform::spawn(record(engine->highlight(QStringLiteral("int c;"), QStringLiteral("java"))));
        engine.reset();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 3, TestSupport::eventWaitMs);
        QCOMPARE(ended.count(HighlightOutcome::Status::Failed), 3);
    }

    void runawayHighlightingIsBounded() {
        auto engine = Platform::HighlightJsEngine::make(Platform::HighlightJsEngine::defaultScriptPath(),
                                                        std::chrono::milliseconds(1));
        // Long enough that one pass takes far longer than the bound, even unsanitised.
        const QString code = QStringLiteral("int a = \"s\" + 1; // c\n").repeated(20000);
        const auto outcome = TestSupport::awaitTask(engine->highlight(code, QStringLiteral("java")));
        QCOMPARE(outcome.status, HighlightOutcome::Status::Failed);
        // The engine recovers for the next call.
        auto quick = Platform::HighlightJsEngine::make();
        QCOMPARE(
            TestSupport::awaitTask(quick->highlight(QStringLiteral("int a;"), QStringLiteral("java"))).status,
            HighlightOutcome::Status::Highlighted);
    }
};

VANTREL_GUI_TEST_CLASS(CodeHighlighterTest)
#include "CodeHighlighterTest.moc"
