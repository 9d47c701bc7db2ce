// The warm-up of the Markdown views: item views made off the screen before any reply, then dropped;
// its callers learn when it is done, once per process.
#include "TVKMarkdown/Views/ItemViewWarmUp.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"

#include <QQmlEngine>
#include <QtTest>

using namespace TVKMarkdown;

namespace {

// Records the code it is asked to colour and colours none.
class RecordingHighlighter final : public CodeHighlighter {
public:
    CodeHighlighterTheme theme() const override { return CodeHighlighterTheme::Light; }
    void setTheme(CodeHighlighterTheme) override {}
    QCoro::Task<std::optional<StyledText>> highlight(QString code, std::optional<QString>,
                                                     std::optional<CodeItemPlace>) override {
        requested.append(code);
        co_return std::nullopt;
    }
    QStringList requested;
};

} // namespace

class ItemViewWarmUpTest : public QObject {
    Q_OBJECT

private slots:
    // The warm-up ends in a later turn without asking the highlighter anything (an answer still due
    // when the process ends would never come); a second start in the process finds it done and
    // answers at once.
    void warmsUpOnceAndTellsWhenDone() {
        RecordingHighlighter highlighter;
        setCodeViewHighlighter(&highlighter);
        QQmlEngine engine;
        int ready = 0;
        warmUpItemViews(&engine, [&ready] { ++ready; });
        QCOMPARE(ready, 0);
        QTRY_COMPARE_WITH_TIMEOUT(ready, 1, TestSupport::eventWaitMs);
        QCOMPARE(highlighter.requested, QStringList());
        bool again = false;
        warmUpItemViews(&engine, [&again] { again = true; });
        QVERIFY(again);
        QCOMPARE(ready, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setCodeViewHighlighter(nullptr);
    }
};

VANTREL_GUI_TEST_CLASS(ItemViewWarmUpTest)
#include "ItemViewWarmUpTest.moc"
