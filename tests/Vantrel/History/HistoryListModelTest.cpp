// The history's rows kept in step with its sections by id, on 5,000 rows: a page at the end is one
// insert, a conversation brought to the top one move (and a change of its row when its section
// changes), a deletion one remove, a rename nothing, and never a reset.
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
        model.setSections(sectionsOf(order));
        QCOMPARE(changes.take(), QStringList{"insert 0-4979"});

        // A page at the end.
        order << range(4980, 5000);
        model.setSections(sectionsOf(order));
        QCOMPARE(changes.take(), QStringList{"insert 4980-4999"});

        // A new message brings a conversation from the middle to the top: its section changes too.
        const QHash<int, QString> newest{{2500, QStringLiteral("Day 0")}};
        order.move(2500, 0);
        model.setSections(sectionsOf(order, newest));
        QCOMPARE(changes.take(), (QStringList{"move 2500>0", "change 0-0"}));
        // And one already in the first section: the move alone.
        order.move(50, 0);
        model.setSections(sectionsOf(order, newest));
        QCOMPARE(changes.take(), QStringList{"move 50>0"});

        // A deletion.
        order.removeAt(4990);
        model.setSections(sectionsOf(order, newest));
        QCOMPARE(changes.take(), QStringList{"remove 4990-4990"});

        // A rename (titles come through the rows' own models), or the same list again: nothing.
        model.setSections(sectionsOf(order, newest));
        QCOMPARE(changes.take(), QStringList());
        QCOMPARE(conversationIds(model), expectedIds(order));
    }

    // A new day renames the sections of rows that stay: each of them changes, in place.
    void sectionChangesAreRowChanges() {
        HistoryListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<int> order = range(0, 4);
        model.setSections(sectionsOf(order, {{0, "Today"}, {1, "Today"}}));
        ModelSignals changes(model);
        model.setSections(sectionsOf(order, {{0, "Yesterday"}, {1, "Yesterday"}}));
        QCOMPARE(changes.take(), (QStringList{"change 0-0", "change 1-1"}));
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
        model.setSections(sections);
        ModelSignals changes(model);
        sections[0].items[1].searchPreview = QStringLiteral("\nTake the tram\n");
        sections[0].items[1].searchMessageID = QStringLiteral("m-2");
        sections[0].items.removeAt(2);
        model.setSections(sections);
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
        model.setSections(sections);
        QCOMPARE(conversationIds(model), (QStringList{"C0", "C1", "C2"}));
        QCOMPARE(model.rowOf(QStringLiteral("C2")), 2);

        ModelSignals changes(model);
        model.removeConversation(QStringLiteral("C1"));
        model.removeConversation(QStringLiteral("nope"));
        QCOMPARE(changes.take(), QStringList{"remove 1-1"});
        model.setSections(sectionsOf({0, 2}));
        QCOMPARE(changes.take(), QStringList());
        model.setSections(sectionsOf({0, 1, 2}));
        QCOMPARE(changes.take(), QStringList{"insert 1-1"});
    }
};

VANTREL_TEST_CLASS(HistoryListModelTest)
#include "HistoryListModelTest.moc"
