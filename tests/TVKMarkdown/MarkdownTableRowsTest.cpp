#include "Support/TestMain.h"

#include "TVKMarkdown/Views/MarkdownTableRows.h"
#include "TVKMarkdown/Views/StyledTextDocument.h"

#include <QTest>

using namespace TVKMarkdown;

class MarkdownTableRowsTest : public QObject {
    Q_OBJECT

private slots:
    // A cell's view lays its text out itself, each line looking ahead for a break opportunity: a cell
    // holding a long run wraps anywhere, so no line reads ahead to the run's end, one with words only
    // at word boundaries. Cells show their text as it is, and the cell's copy, the table's
    // comma-separated text, holds it as it is.
    void cellsWithLongRunsWrapAnywhere() {
        QString run;
        for (int i = 0; run.size() < 5000; ++i)
            run += QStringLiteral("Zm9vYmFy%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString words = QStringLiteral("short words, then a run: ") + run;
        const QString head = run.first(kLongRunLength);
        const MarkdownTable table{{{{QStringLiteral("Key"), {}}, {QStringLiteral("Note"), {}}}},
                                  {{{{{run, {}}, {words, {}}}}, {{{QStringLiteral("k"), {}}, {head, {}}}}}}};
        MarkdownTableRows rows;
        rows.setItemData(QVariant::fromValue(MarkdownItem{table}));
        QCOMPARE(rows.rowCount(), 3);
        const auto rowAt = [&](int row) {
            return std::pair(rows.data(rows.index(row), MarkdownTableRows::CellsRole).toStringList(),
                             rows.data(rows.index(row), MarkdownTableRows::WrapsAnywhereRole).toList());
        };
        QCOMPARE(rowAt(0), std::pair(QStringList{QStringLiteral("Key"), QStringLiteral("Note")},
                                     QVariantList{false, false}));
        QCOMPARE(rowAt(1), std::pair(QStringList{run, words}, QVariantList{true, true}));
        QCOMPARE(rowAt(2), std::pair(QStringList{QStringLiteral("k"), head}, QVariantList{false, false}));
        QCOMPARE(commaSeparatedText(table),
                 QStringLiteral("Key,Note\n%1,\"%2\"\nk,%3").arg(run, words, head));
    }
};

VANTREL_TEST_CLASS(MarkdownTableRowsTest)
#include "MarkdownTableRowsTest.moc"
