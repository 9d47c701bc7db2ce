// The history's rows kept in step with its sections by id, on 5,000 rows: a page at the end is one
// insert, a conversation brought to the top one move (and a change of its row when its section
// changes), a deletion one remove, a rename nothing, and never a reset. A plan carried out a few
// steps at a time tells every change it makes, shows the new rows above the old ones, and one
// stopped half-way leaves the rows it showed.
#include "Vantrel/UI/History/HistoryListModel.h"
#include "Support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using Vantrel::HistoryItem;
using Vantrel::HistoryListModel;
using Vantrel::HistorySection;

namespace {

// What a list model said, one entry per signal.
struct ModelSignals {
    QStringList log;

    explicit ModelSignals(QAbstractItemModel &model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex &, int first, int last) {
                             log << QStringLiteral("insert %1-%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex &, int first, int last) {
                             log << QStringLiteral("remove %1-%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                         [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                             log << QStringLiteral("move %1>%2").arg(from).arg(to);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             log << QStringLiteral("change %1-%2").arg(from.row()).arg(to.row());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { log << QStringLiteral("reset"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model,
                         [this] { log << QStringLiteral("layout"); });
    }
    QStringList take() { return std::exchange(log, {}); }
};

HistoryItem listItem(int index) {
    return HistoryItem{QStringLiteral("history_C%1").arg(index), QStringLiteral("C%1").arg(index),
                       Tarvik::Instant{double(-index)}, std::nullopt, std::nullopt};
}

// The conversations in the given order, in runs of equal section titles: conversation i falls on
// "Day <i / 100>" unless given a title of its own.
QList<HistorySection> sectionsOf(const QList<int> &order, const QHash<int, QString> &titles = {}) {
    QList<HistorySection> sections;
    for (qsizetype position = 0; position < order.size(); ++position) {
        const int conversation = order.at(position);
        const QString title = titles.value(conversation, QStringLiteral("Day %1").arg(conversation / 100));
        if (sections.isEmpty() || sections.last().title != title)
            sections.append({title, title, {}});
        sections.last().items.append(listItem(order.at(position)));
    }
    return sections;
}

QList<int> range(int first, int end) {
    QList<int> out;
    for (int i = first; i < end; ++i)
        out << i;
    return out;
}

// Brings the model to the sections as the history's view model does: a plan from the rows it shows,
// carried out whole.
void show(HistoryListModel &model, const QList<HistorySection> &sections) {
    model.stopUpdate();
    QVERIFY(model.beginUpdate(
        Vantrel::planHistoryRows(model.rows(), model.revision(), Vantrel::historyRows(sections))));
    QVERIFY(model.advanceUpdate(std::numeric_limits<qsizetype>::max()));
}

// A row as the view reads it.
QString shownRow(const HistoryListModel &model, int row) {
    const QModelIndex index = model.index(row);
    return model.data(index, HistoryListModel::conversationIdRole).toString() + "|" +
           model.data(index, HistoryListModel::sectionRole).toString() + "|" +
           model.data(index, HistoryListModel::searchPreviewRole).toString() + "|" +
           model.data(index, HistoryListModel::searchMessageIdRole).toString();
}

QStringList shownRows(const HistoryListModel &model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << shownRow(model, row);
    return rows;
}

// The rows as a view that only follows the model's signals knows them: they equal the model's own
// only if every change was told.
struct Mirror {
    QStringList rows;

    explicit Mirror(HistoryListModel &model)
        : rows(shownRows(model)) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this, &model](const QModelIndex &, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 rows.insert(row, shownRow(model, row));
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved, &model,
            [this](const QModelIndex &, int first, int last) { rows.remove(first, last - first + 1); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                         [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                             rows.move(from, to > from ? to - 1 : to);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this, &model](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 rows[row] = shownRow(model, row);
                         });
    }
};

QStringList conversationIds(const HistoryListModel &model) {
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row), HistoryListModel::conversationIdRole).toString();
    return ids;
}

QStringList expectedIds(const QList<int> &order) {
    QStringList ids;
    for (int i : order)
        ids << QStringLiteral("C%1").arg(i);
    return ids;
}

} // namespace

class HistoryListModelTest : public QObject {
    Q_OBJECT

private slots:
    void changesAreMinimalOnFiveThousandRows() {
        HistoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ModelSignals changes(model);

        QList<int> order = range(0, 4980);
        show(model, sectionsOf(order));
        QCOMPARE(changes.take(), QStringList{"insert 0-4979"});

        // A page at the end.
        order << range(4980, 5000);
        show(model, sectionsOf(order));
        QCOMPARE(changes.take(), QStringList{"insert 4980-4999"});

        // A new message brings a conversation from the middle to the top: its section changes too.
        const QHash<int, QString> newest{{2500, QStringLiteral("Day 0")}};
        order.move(2500, 0);
        show(model, sectionsOf(order, newest));
        QCOMPARE(changes.take(), (QStringList{"move 2500>0", "change 0-0"}));
        // And one already in the first section: the move alone.
        order.move(50, 0);
        show(model, sectionsOf(order, newest));
        QCOMPARE(changes.take(), QStringList{"move 50>0"});

        // A deletion.
        order.removeAt(4990);
        show(model, sectionsOf(order, newest));
        QCOMPARE(changes.take(), QStringList{"remove 4990-4990"});

        // A rename (titles come through the rows' own models), or the same list again: nothing.
        show(model, sectionsOf(order, newest));
        QCOMPARE(changes.take(), QStringList());
        QCOMPARE(conversationIds(model), expectedIds(order));
    }

    // A new day renames the sections of rows that stay: they change in place, neighbours together.
    void sectionChangesAreRowChanges() {
        HistoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<int> order = range(0, 4);
        show(model, sectionsOf(order, {{0, "Today"}, {1, "Today"}}));
        ModelSignals changes(model);
        show(model, sectionsOf(order, {{0, "Yesterday"}, {1, "Yesterday"}}));
        QCOMPARE(changes.take(), QStringList{"change 0-1"});
        QCOMPARE(model.data(model.index(1), HistoryListModel::sectionRole).toString(),
                 QStringLiteral("Yesterday"));
        QCOMPARE(model.data(model.index(2), HistoryListModel::sectionRole).toString(),
                 QStringLiteral("Day 0"));
    }

    // A search's match shows as the row's preview, trimmed of its outer line breaks.
    void searchMatchesChangeTheirRows() {
        HistoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto sections = sectionsOf(range(0, 3));
        show(model, sections);
        ModelSignals changes(model);
        sections[0].items[1].searchPreview = QStringLiteral("\nTake the tram\n");
        sections[0].items[1].searchMessageID = QStringLiteral("m-2");
        sections[0].items.removeAt(2);
        show(model, sections);
        QCOMPARE(changes.take(), (QStringList{"remove 2-2", "change 1-1"}));
        QCOMPARE(model.data(model.index(1), HistoryListModel::searchPreviewRole).toString(),
                 QStringLiteral("Take the tram"));
        QCOMPARE(model.data(model.index(1), HistoryListModel::hasSearchPreviewRole).toBool(), true);
        QCOMPARE(model.data(model.index(0), HistoryListModel::hasSearchPreviewRole).toBool(), false);
        QCOMPARE(model.data(model.index(1), HistoryListModel::searchMessageIdRole).toString(),
                 QStringLiteral("m-2"));
    }

    // Sections that hold one id twice list it once; a row taken out at once is found gone by the next
    // sections, and comes back if they still hold it.
    void repeatedIdsAndRowsTakenOut() {
        HistoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto sections = sectionsOf({0, 1, 2});
        sections.append({QStringLiteral("Later"), QStringLiteral("Later"), {listItem(1)}});
        show(model, sections);
        QCOMPARE(conversationIds(model), (QStringList{"C0", "C1", "C2"}));
        QCOMPARE(model.rowOf(QStringLiteral("C2")), 2);

        ModelSignals changes(model);
        model.removeConversation(QStringLiteral("C1"));
        model.removeConversation(QStringLiteral("nope"));
        QCOMPARE(changes.take(), QStringList{"remove 1-1"});
        show(model, sectionsOf({0, 2}));
        QCOMPARE(changes.take(), QStringList());
        show(model, sectionsOf({0, 1, 2}));
        QCOMPARE(changes.take(), QStringList{"insert 1-1"});
    }

    // A plan carried out a few steps at a time: after each piece a view that follows the signals
    // shows what the model holds, the plan's rows stand above the old rows not reached yet (in their
    // old order), and the end is the plan's rows. Every fourth conversation that stays gets a match.
    void piecesTellEveryChange_data() {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QList<int> thirds;
        QList<int> evens;
        for (int i = 0; i < 60; ++i) {
            if (i % 3 == 0)
                thirds << i;
            if (i % 2 == 0)
                evens << i;
        }
        QList<int> reversed = range(0, 30);
        std::reverse(reversed.begin(), reversed.end());
        QList<int> shuffled{35, 20};
        for (int i = 0; i < 40; ++i) {
            if (i != 35 && i != 20 && i % 7 != 3)
                shuffled << i;
        }
        shuffled << 70 << 71;
        QTest::newRow("narrowed") << range(0, 60) << thirds;
        QTest::newRow("widened") << thirds << range(0, 60);
        QTest::newRow("new among old") << evens << range(0, 60);
        QTest::newRow("reversed") << reversed << range(0, 30);
        QTest::newRow("moved, gone and new") << range(0, 40) << shuffled;
        QTest::newRow("all gone") << range(0, 20) << QList<int>();
        QTest::newRow("from nothing") << QList<int>() << range(0, 20);
    }
    void piecesTellEveryChange() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        auto target = sectionsOf(after);
        for (auto &section : target) {
            for (auto &item : section.items) {
                const int conversation = item.conversationID.mid(1).toInt();
                if (conversation % 4 == 0) {
                    item.searchPreview = QStringLiteral("match %1").arg(conversation);
                    item.searchMessageID = QStringLiteral("m%1").arg(conversation);
                }
            }
        }
        HistoryListModel straight;
        show(straight, target);
        const QStringList wanted = shownRows(straight);
        for (const qsizetype steps : {1, 2, 5, 1000}) {
            HistoryListModel model;
            show(model, sectionsOf(before));
            const QStringList old = shownRows(model);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            Mirror mirror(model);
            QSignalSpy updated(&model, &HistoryListModel::updated);
            QVERIFY(model.beginUpdate(
                Vantrel::planHistoryRows(model.rows(), model.revision(), Vantrel::historyRows(target))));
            bool over = false;
            for (int piece = 0; !over; ++piece) {
                QVERIFY2(piece <= 200, "the plan never ends");
                over = model.advanceUpdate(steps);
                const QStringList shown = shownRows(model);
                QCOMPARE(mirror.rows, shown);
                qsizetype row = 0;
                while (row < shown.size() && row < wanted.size() && shown.at(row) == wanted.at(row))
                    ++row;
                for (qsizetype oldRow = -1; row < shown.size(); ++row) {
                    oldRow = old.indexOf(shown.at(row), oldRow + 1);
                    QVERIFY2(oldRow >= 0, qPrintable(QStringLiteral("%1 of %2 rows, %3 steps a piece")
                                                         .arg(shown.at(row))
                                                         .arg(shown.size())
                                                         .arg(steps)));
                }
            }
            QCOMPARE(updated.size(), 1);
            QCOMPARE(shownRows(model), wanted);
            QCOMPARE(conversationIds(model), expectedIds(after));
            QVERIFY(!model.updating());
        }
    }

    // A plan stopped half-way (by a keystroke) keeps the rows it showed, and the rows it gives lay out
    // as shown; a plan made from them lands from there, told step by step, whatever the stopped one had
    // moved, inserted or taken out.
    void theNextPlanStartsWhereAStoppedOneStood_data() { piecesTellEveryChange_data(); }
    void theNextPlanStartsWhereAStoppedOneStood() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QList<int> last;
        for (int i = 0; i < 75; ++i) {
            if (i % 5 != 2)
                last << i;
        }
        last.move(last.size() - 1, 0);
        for (const qsizetype steps : {1, 3, 7}) {
            HistoryListModel model;
            show(model, sectionsOf(before));
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            Mirror mirror(model);
            QVERIFY(model.beginUpdate(Vantrel::planHistoryRows(model.rows(), model.revision(),
                                                               Vantrel::historyRows(sectionsOf(after)))));
            QVERIFY(!model.advanceUpdate(steps));
            const QStringList halfway = shownRows(model);
            model.stopUpdate();
            QVERIFY(!model.updating());
            QCOMPARE(shownRows(model), halfway);
            QStringList laidOut;
            for (const Vantrel::HistoryRow &row : model.rows().list())
                laidOut << row.item.conversationID + "|" + row.section;
            QStringList shownIds;
            for (const QString &row : halfway)
                shownIds << row.section(QLatin1Char('|'), 0, 1);
            QCOMPARE(laidOut, shownIds);
            show(model, sectionsOf(last));
            QCOMPARE(mirror.rows, shownRows(model));
            QCOMPARE(conversationIds(model), expectedIds(last));
        }
    }

    // A plan stopped half-way (by a swipe's deletion here) leaves the rows it showed, under a new
    // revision: a plan made from the rows before is refused, one made from the rows left lands.
    void aStoppedPlanLeavesItsRows() {
        HistoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        show(model, sectionsOf(range(0, 40)));
        const Vantrel::HistoryShownRows rowsBefore = model.rows();
        const quint64 revisionBefore = model.revision();
        QList<int> order = range(0, 40);
        order.move(30, 0);
        order.removeAt(10);
        QVERIFY(model.beginUpdate(Vantrel::planHistoryRows(model.rows(), model.revision(),
                                                           Vantrel::historyRows(sectionsOf(order)))));
        QVERIFY(!model.advanceUpdate(5));
        QStringList halfway = shownRows(model);
        QSignalSpy updated(&model, &HistoryListModel::updated);
        model.removeConversation(QStringLiteral("C20"));
        QVERIFY(!model.updating());
        halfway.removeIf([](const QString &row) { return row.startsWith(QStringLiteral("C20|")); });
        QCOMPARE(shownRows(model), halfway);
        QCOMPARE(updated.size(), 0);
        QVERIFY(!model.beginUpdate(Vantrel::planHistoryRows(rowsBefore, revisionBefore,
                                                            Vantrel::historyRows(sectionsOf(range(0, 5))))));
        show(model, sectionsOf(range(5, 45)));
        QCOMPARE(conversationIds(model), expectedIds(range(5, 45)));
    }
};

VANTREL_TEST_CLASS(HistoryListModelTest)
#include "HistoryListModelTest.moc"
