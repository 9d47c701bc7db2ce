/*
 * Builds the context menus of Markdown items through MarkdownItemActions and checks which entries
 * appear, what a triggered entry's handler receives and what text a drag carries. A test puts
 * caller actions on a MarkdownViewModel, gives that view and an item wrapped in a QVariant to the
 * actions object, and then reads entries() before it calls trigger(). The reading fixes the menu,
 * so a later change of item does not alter what the handlers get.
 */
#include "Support/TestMain.h"

#include "TVKMarkdown/Views/MarkdownItemActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace TVKMarkdown;

namespace {

MarkdownItem code(const QString &text) {
    return {MarkdownCode{text, QStringLiteral("python")}};
}

QStringList titles(const QVariantList &entries) {
    QStringList list;
    for (const auto &entry : entries)
        list.append(entry.toMap().value(QStringLiteral("title")).toString());
    return list;
}

} // namespace

class ItemMenusTest : public QObject {
    Q_OBJECT

private slots:
    // Caller actions: offered in order when they take the item, each handler getting the item of the
    // time its menu was built; nothing without an item, and no menu when none applies.
    void callerActions() {
        // Declared before the view that stores the handlers, which append to it by reference.
        QList<MarkdownItem> handled;
        auto action = [&](const QString &title, bool takes) {
            // takes is copied into the predicate because the parameter ends with this call, while
            // the predicate lives on in the view.
            return MarkdownContextMenuAction{title,
                                             {},
                                             [takes](const MarkdownItem &) { return takes; },
                                             [&handled](const MarkdownItem &item) { handled.append(item); }};
        };
        MarkdownViewModel view;
        view.setContextMenuActions({action(QStringLiteral("Copy"), true),
                                    action(QStringLiteral("Select Text"), false),
                                    action(QStringLiteral("Share"), true)});
        MarkdownItemActions actions;
        actions.setView(&view);
        // The view has actions that take everything, but no item is set yet.
        QCOMPARE(actions.entries(), QVariantList());

        actions.setItemData(QVariant::fromValue(code(QStringLiteral("old = 1"))));
        QCOMPARE(titles(actions.entries()), (QStringList{QStringLiteral("Copy"), QStringLiteral("Share")}));
        actions.setItemData(QVariant::fromValue(code(QStringLiteral("new = 2"))));
        // Index 1 counts the offered entries, so it means "Share": "Select Text" refused the item
        // and holds no place.
        actions.trigger(1);
        QCOMPARE(handled.size(), 1);
        QVERIFY(handled.first() == code(QStringLiteral("old = 1")));

        view.setContextMenuActions({action(QStringLiteral("Copy"), false)});
        QCOMPARE(actions.entries(), QVariantList());
        view.setContextMenuActions({});
        QCOMPARE(actions.entries(), QVariantList());
    }

    // A table offers "Copy" of its comma-separated text and drags the same text; text items offer
    // neither caller actions nor a drag.
    void tableCopyAndDrags() {
        const MarkdownTable table{{{{QStringLiteral("Option"), {}}, {QStringLiteral("Meaning"), {}}}},
                                  {{{{{QStringLiteral("-v"), {}}, {QStringLiteral("verbose, loud"), {}}}}}}};
        MarkdownViewModel view;
        // This action takes every item and does nothing, so the clipboard text below comes from
        // the table's own "Copy", and the empty list for text shows that such items skip caller
        // actions.
        view.setContextMenuActions({{QStringLiteral("Copy"),
                                     {},
                                     [](const MarkdownItem &) { return true; },
                                     [](const MarkdownItem &) {}}});
        MarkdownItemActions actions;
        actions.setView(&view);
        actions.setItemData(QVariant::fromValue(MarkdownItem{table}));
        QCOMPARE(titles(actions.entries()), QStringList{QStringLiteral("Copy")});
        actions.trigger(0);
        // The comma inside "verbose, loud" is what puts that cell in quotes.
        const QString csv = QStringLiteral("Option,Meaning\n-v,\"verbose, loud\"");
        QCOMPARE(QGuiApplication::clipboard()->text(), csv);
        QCOMPARE(dragText(MarkdownItem{table}), csv);
        QCOMPARE(dragText(code(QStringLiteral("x = 1"))), QStringLiteral("x = 1"));
        // Empty code drags the same empty text as no item at all.
        QCOMPARE(dragText(code(QString())), QString());
        QCOMPARE(dragText(std::nullopt), QString());

        actions.setItemData(
            QVariant::fromValue(MarkdownItem{StyledText(QStringLiteral("words"), TextAttributes{})}));
        QCOMPARE(actions.entries(), QVariantList());
        QVERIFY(!actions.startDrag());
    }
};

VANTREL_GUI_TEST_CLASS(ItemMenusTest)
#include "ItemMenusTest.moc"
