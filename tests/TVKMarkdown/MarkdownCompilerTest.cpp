#include "Support/TestMain.h"

#include "TVKMarkdown/MarkdownCompiler.h"

#include <QTest>

using namespace TVKMarkdown;

class MarkdownCompilerTest : public QObject {
    Q_OBJECT
private slots:
    void smoke() {
        MarkdownCompiler compiler({});
        auto result = compiler.result(QStringLiteral("# Title\n\nBody\n\n- a\n- b\n"), MarkdownOptions{});
        QCOMPARE(result.items.size(), 1);
        QCOMPARE(result.items.first().text()->plainText(), QStringLiteral("Title\n\nBody\n\n\t\u2022\ta\n\t\u2022\tb"));
    }
};

VANTREL_GUI_TEST_MAIN(MarkdownCompilerTest)
#include "MarkdownCompilerTest.moc"
