/*
 * Checks how a list of Markdown items is kept in step with changing content while touching as few
 * rows as possible. The tests climb in layers: reconcile() turns the shown kinds and the next
 * items into steps, the items model turns steps into row signals, and the view model decides when
 * and where a text is compiled. Signals are written down as short text such as "change 0" and
 * compared as strings. The yardstick for compiled content is a fresh compile of the whole text,
 * which the view must equal once it is settled. Compiles on the worker end through the event loop,
 * so those tests wait for the settled state.
 */
#include "Support/TestMain.h"

#include "Support/Await.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace TVKMarkdown;

namespace {

// Items by the names of their classes: "text", "table", "code", "image"; the payload is the name and
// a tag, so two items of one class may differ.
MarkdownItem item(const QString &kind, const QString &tag = {}) {
    // The payload carries the tag, so item("code") and item("code", "more") are of one kind but
    // unequal, which is what separates an update from no change.
    if (kind == u"text")
        return {StyledText(QStringLiteral("text ") + tag, TextAttributes{})};
    if (kind == u"table")
        return {MarkdownTable{{{{tag, {}}}}, {}}};
    if (kind == u"code")
        return {MarkdownCode{QStringLiteral("code ") + tag, std::nullopt}};
    // Any other name ends up here, so a misspelt kind in a test row becomes an image rather than
    // an error.
    return {MarkdownImage{QUrl(QStringLiteral("https://img.example.test/") + tag), std::nullopt}};
}

// Takes a list such as "text, code": spaces around names are trimmed and empty parts skipped, so
// an empty string gives an empty list, as the "first fill" row needs.
MarkdownItems items(const QString &kinds) {
    MarkdownItems list;
    for (const auto &kind : kinds.split(u',', Qt::SkipEmptyParts))
        list.append(item(kind.trimmed()));
    return list;
}

// Goes through real items, so the kinds come from itemKind() and not from a second table of names
// kept here.
QList<ItemKind> kindsOf(const QString &kinds) {
    QList<ItemKind> list;
    for (const auto &listed : items(kinds))
        list.append(itemKind(listed));
    return list;
}

// Gives text such as "update 0, append 1", so a failed comparison can be read directly.
QString describe(const QList<ReconcileStep> &steps) {
    // Indexed by the numeric value of the step's op, so the order must match that enumeration and
    // a new op needs a name here.
    static const char *const names[] = {"update", "replace", "append", "remove"};
    QStringList parts;
    for (const auto &step : steps)
        parts.append(QStringLiteral("%1 %2").arg(QLatin1String(names[int(step.op)])).arg(step.index));
    return parts.join(u", ");
}

// The signals of a model, in order, as text.
class ModelLog : public QObject {
public:
    // Records from the moment it is made, so tests create it after their setup to leave those
    // signals out. The log is the context object of the connections, which therefore end with it.
    explicit ModelLog(QAbstractItemModel *model) {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { add(u"insert", first, last); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { add(u"remove", first, last); });
        connect(
            model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { add(u"change", from.row(), to.row()); });
        // A reset is logged as well, so a model that rebuilt everything instead of changing rows
        // would fail the comparisons.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { entries.append(u"reset"_qs); });
    }
    // Returns the signals since the last call and forgets them, so consecutive checks do not see
    // each other's entries.
    QString take() {
        const QString text = entries.join(u", ");
        entries.clear();
        return text;
    }
    // Public so that a test can go through the single entries without joining or clearing them.
    QStringList entries;

private:
    // One row gives "change 1", several give "insert 1-3". The form shows whether rows came in one
    // signal or in several.
    void add(QStringView what, int first, int last) {
        entries.append(first == last ? QStringLiteral("%1 %2").arg(what).arg(first)
                                     : QStringLiteral("%1 %2-%3").arg(what).arg(first).arg(last));
    }
};

// Mixes a heading, emphasis, nested lists, a table, a quote, an image with a title and code fences
// with and without a language. Cut at each length, it leaves many of these half written. It is
// plain ASCII, so lengths in characters and in bytes agree.
const char itemsReply[] =
    "## Setting up\n\nFirst, install the *package*:\n\n```bash\npip install requests\n```\n\nThen:\n\n"
    "1. Open the **file**.\n2. Add the `import` line.\n   - nested note\n3. Run it.\n\n"
    "| Option | Meaning |\n|:--|--:|\n| `-v` | verbose |\n| `-q` | quiet, silent |\n\n"
    "> Note: see [the docs](https://docs.example.test/a) for more.\n\n"
    "![diagram](https://img.example.test/d.png \"Flow\")\nAfter the image.\n\n```\nplain = 1\n```\n";

// A new compiler for each call means nothing is carried over from an earlier text, which makes the
// result a fair reference for the incremental path.
MarkdownItems fullCompile(const QString &markdown, const MarkdownOptions &options = {}) {
    MarkdownItems list = MarkdownCompiler({}).result(markdown, options).items();
    // The view shows one empty text item when there is nothing to show, so an empty result is
    // given the same shape before it is compared.
    if (list.isEmpty())
        appendText(list, StyledText());
    return list;
}

} // namespace

// Has no members: each test function makes its own model or view, so nothing carries over from one
// to the next.
class MarkdownItemsModelTest : public QObject {
    Q_OBJECT

private slots:
    void reconciliation_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("unchanged"); // leading items known to be those shown
        QTest::newRow("first fill") << ""
                                    << "text,code"
                                    << "all"
                                    << "append 0, append 1" << 0;
        // Index 0 has the same kind in both lists and is updated in place; index 1 lies past the
        // end of the shown list and is appended.
        QTest::newRow("paragraph gains code") << "text"
                                              << "text,code"
                                              << "all"
                                              << "update 0, append 1" << 0;
        // Steps go by position and do not look for moved items: at index 1 a code becomes a table,
        // so it is replaced, and the code is appended again at 2.
        QTest::newRow("table before the code") << "text,code"
                                               << "text,table,code"
                                               << "all"
                                               << "update 0, replace 1, append 2" << 0;
        // Rows are removed from the end backwards, so each index is still right when its step is
        // carried out.
        QTest::newRow("three items to one") << "text,code,text"
                                            << "text"
                                            << "all"
                                            << "update 0, remove 2, remove 1" << 0;
        // Only one item is displayed in this mode, so there is a single step. It is a replacement
        // because the item chosen is not the text.
        QTest::newRow("prominent image over a text") << "text"
                                                     << "text,image,code"
                                                     << "prominent"
                                                     << "replace 0" << 0;
        QTest::newRow("prominent of text alone") << "text"
                                                 << "text"
                                                 << "prominent"
                                                 << "update 0" << 0;
        // An image is shown already and the next list holds one too, yet the step is a
        // replacement: the code is preferred over the image.
        QTest::newRow("prominent of code and image") << "image"
                                                     << "code,image"
                                                     << "prominent"
                                                     << "replace 0" << 0;
        QTest::newRow("back to all items") << "image"
                                           << "text,image,code"
                                           << "all"
                                           << "replace 0, append 1, append 2" << 0;
        // A streamed reply whose compiler knows its first items stayed: steps for its end only.
        QTest::newRow("grown end after unchanged items") << "text,code,text,table"
                                                         << "text,code,text,table,code"
                                                         << "all"
                                                         << "update 3, append 4" << 3;
        // The count of 3 is larger than the new list, which has one item. Index 0 gets no update,
        // and the rows beyond the new end are still removed.
        QTest::newRow("unchanged beyond a shorter list") << "text,code,text"
                                                         << "text"
                                                         << "all"
                                                         << "remove 2, remove 1" << 3;
    }
    void reconciliation() {
        QFETCH(QString, shown);
        QFETCH(QString, next);
        QFETCH(QString, mode);
        QFETCH(QString, steps);
        QFETCH(int, unchanged);
        // The mode is applied before the steps are worked out, so reconcile() sees only the items
        // that will be displayed. Any mode name other than "all" means the most prominent item.
        const auto displayed = displayedItems(items(next), mode == u"all" ? DisplayMode::AllItems
                                                                          : DisplayMode::MostProminentItem);
        // The shown side is given as kinds only, so an "update" means the same kind at that place,
        // not different content. Dropping updates that change nothing is left to the model, as
        // modelSignals() checks.
        QCOMPARE(describe(reconcile(kindsOf(shown), displayed, unchanged)), steps);
    }

    // The model follows the steps, with dataChanged only for an item that differs.
    void modelSignals_data() {
        QTest::addColumn<MarkdownItems>("before");
        QTest::addColumn<MarkdownItems>("after");
        QTest::addColumn<QString>("expected");
        const MarkdownItems textCode{item(u"text"_qs), item(u"code"_qs)};
        QTest::newRow("equal items do nothing") << textCode << textCode << "";
        QTest::newRow("a grown code changes its row")
            << textCode << MarkdownItems{item(u"text"_qs), item(u"code"_qs, u"more"_qs)} << "change 1";
        // A replacement reaches the views as a removal and an insertion at the same row, followed
        // here by the appended code at row 2.
        QTest::newRow("a table before the code")
            << textCode << MarkdownItems{item(u"text"_qs), item(u"table"_qs), item(u"code"_qs)}
            << "remove 1, insert 1, insert 2";
        // Three append steps, 1, 2 and 3, are joined into one insertion of the range.
        QTest::newRow("appends come in one insert")
            << MarkdownItems{item(u"text"_qs)} << items(u"text,code,text,image"_qs) << "insert 1-3";
        // The text has another tag, so row 0 changes. The two removals stay separate signals,
        // unlike appends.
        QTest::newRow("three to one")
            << items(u"text,code,text"_qs) << MarkdownItems{item(u"text"_qs, u"x"_qs)}
            << "change 0, remove 2, remove 1";
    }
    void modelSignals() {
        QFETCH(MarkdownItems, before);
        QFETCH(MarkdownItems, after);
        QFETCH(QString, expected);
        MarkdownItemsModel model;
        // Checks the model's own consistency on its signals, for example row counts around an
        // insertion, and reports trouble as a test failure. It is attached before the first
        // apply() so that the fill is checked as well.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.apply(before);
        // Made after the first apply(), so only the second one is recorded.
        ModelLog log(&model);
        model.apply(after);
        QCOMPARE(log.take(), expected);
        QVERIFY(model.items() == after);
        // Each row of the data begins with a text, so this kind can be expected without a column
        // for it.
        QCOMPARE(model.data(model.index(0), MarkdownItemsModel::KindRole).toString(), u"text"_qs);
        QVERIFY(model.data(model.index(0), MarkdownItemsModel::ItemRole).value<MarkdownItem>() ==
                after.first());
    }

    // Content, options and modes through the view model: what reloads and what does not.
    void contentChanges() {
        MarkdownViewModel view;
        QAbstractItemModelTester tester(view.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Empty content shows one empty text item.
        QCOMPARE(view.items()->rowCount(), 1);
        // A text item is there even without content, so text() can be read here without a check
        // for an empty list.
        QVERIFY(view.items()->items().first().text()->isEmpty());

        // Plain text is not parsed, so the asterisks stay. The same string set as Markdown below
        // loses them.
        view.setContent({MarkdownContent::Kind::PlainText, u"*plain*"_qs});
        QVERIFY(view.isSettled());
        QCOMPARE(view.items()->items().first().text()->plainText(), u"*plain*"_qs);

        ModelLog log(view.items());
        // Setting equal content again must send no signal. The log is read only after the next
        // change of kind, so its single "change 0" covers both calls.
        view.setContent({MarkdownContent::Kind::PlainText, u"*plain*"_qs});
        QVERIFY(view.isSettled());
        view.setContent({MarkdownContent::Kind::Markdown, u"*plain*"_qs});
        QVERIFY(view.isSettled());
        QCOMPARE(view.items()->items().first().text()->plainText(), u"plain"_qs);
        QCOMPARE(log.take(), u"change 0"_qs);

        // Plain text that reads right to left is aligned right unless detection is off.
        view.setContent({MarkdownContent::Kind::PlainText, u"\u05E9\u05DC\u05D5\u05DD"_qs});
        // Reads the paragraph style of the first run and relies on its being set; an item without
        // runs would break it.
        auto alignment = [&] {
            return view.items()->items().first().text()->runs().first().attributes->paragraphStyle->alignment;
        };
        QCOMPARE(alignment(), TextAlignment::Right);
        MarkdownOptions options;
        options.disableRTLDetection = true;
        // New options apply to content that is already set: the alignment changes without another
        // setContent().
        view.setOptions(options);
        QCOMPARE(alignment(), TextAlignment::Natural);

        view.setContent(
            {MarkdownContent::Kind::Markdown,
             QString::fromUtf8("Intro\n\n```\nx\n```\n\n![a](https://img.example.test/a.png)\n")});
        // Compiles on the calling thread, so the three items, text, code and image, can be counted
        // on the next line without waiting.
        view.compileNow();
        QCOMPARE(view.items()->rowCount(), 3);
        // Discards the signals of the content changes above, so the next check sees only the
        // change of mode.
        log.take();
        view.setDisplayMode(DisplayMode::MostProminentItem);
        QCOMPARE(view.items()->data(view.items()->index(0), MarkdownItemsModel::KindRole).toString(),
                 u"code"_qs);
        // From text, code, image to the code alone: row 0 is replaced, giving a removal and an
        // insertion, then rows 2 and 1 are removed from the end.
        QCOMPARE(log.take(), u"remove 0, insert 0, remove 2, remove 1"_qs);
    }

    // After every prefix of a reply, streamed, the settled view equals a full compile of that prefix;
    // the text item at index 0 is never replaced. A definition that arrives late changes items the
    // compiler had kept.
    void everyPrefixSettlesLikeAFullCompile_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("reply") << QString::fromUtf8(itemsReply);
        QTest::newRow("late definition")
            << u"See [the guide][g].\n\n```\ncode\n```\n\n| a |\n|---|\n| [g] |\n\nMore [g] text.\n\n"
               "[g]: https://g.test/a\n\nEnd."_qs;
    }
    void everyPrefixSettlesLikeAFullCompile() {
        QFETCH(QString, reply);
        MarkdownViewModel view;
        QAbstractItemModelTester tester(view.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Sends the prefixes through the worker and the compiler that keeps earlier items, which
        // is the path to compare with a full compile.
        view.setStreaming(true);
        ModelLog log(view.items());
        // The view settles after each single character, so no prefix is skipped as it would be if
        // texts were set back to back.
        for (qsizetype length = 1; length <= reply.size(); ++length) {
            view.setContent({MarkdownContent::Kind::Markdown, reply.left(length)});
            QTRY_VERIFY_WITH_TIMEOUT(view.isSettled(), TestSupport::eventWaitMs);
            // Fails by hand so that the message gives the length of the prefix at which the two
            // results part.
            if (!(view.items()->items() == fullCompile(reply.left(length))))
                QFAIL(qPrintable(QStringLiteral("differs after %1 characters").arg(length)));
        }
        // Row 0 may change but not be removed or inserted. The blank before the 0 keeps a row such
        // as 10 from matching.
        for (const auto &entry : log.entries)
            QVERIFY2(!entry.endsWith(u" 0") || entry == u"change 0", qPrintable(entry));
        // The end of streaming must leave the finished reply equal to a full compile as well.
        view.setStreaming(false);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSettled(), TestSupport::eventWaitMs);
        QVERIFY(view.items()->items() == fullCompile(reply));
    }

    // Texts set while a compile runs are skipped but for the newest; the settled view is the newest.
    void latestWins() {
        const QString reply = QString::fromUtf8(itemsReply);
        MarkdownViewModel view;
        view.setStreaming(true);
        // No event is handled in this loop, so the end of the first compile cannot be taken in
        // before the last text is set.
        for (qsizetype length = 10; length <= reply.size(); length += 10)
            view.setContent({MarkdownContent::Kind::Markdown, reply.left(length)});
        view.setContent({MarkdownContent::Kind::Markdown, reply});
        QTRY_VERIFY_WITH_TIMEOUT(view.isSettled(), TestSupport::eventWaitMs);
        // The first compile takes the first 10 characters. The texts after it replace one another
        // while it runs, and the second compile takes the newest.
        QCOMPARE(view.statistics().compiles, 2);
        QVERIFY(view.statistics().skippedTexts > 0);
        QVERIFY(view.items()->items() == fullCompile(reply));
    }

    // A settled text up to the limit shows its items as it is set, with no compile on the worker; a
    // longer one, or any text while the view streams, compiles off the GUI thread.
    void aSettledTextUpToTheLimitShowsAtOnce_data() {
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("short") << qsizetype(40) << false << true;
        // The limit itself still counts as short; one character more goes to the worker.
        QTest::newRow("at the limit") << MarkdownViewModel::atOnceLimit << false << true;
        QTest::newRow("over the limit") << MarkdownViewModel::atOnceLimit + 1 << false << false;
        QTest::newRow("streaming") << qsizetype(40) << true << false;
    }
    void aSettledTextUpToTheLimitShowsAtOnce() {
        QFETCH(qsizetype, length);
        QFETCH(bool, streaming);
        QFETCH(bool, atOnce);
        QString text = QString::fromUtf8(itemsReply);
        // Doubles the reply until it is long enough, then cuts it to the exact length. The cut may
        // fall inside a construct, which does no harm because the reference compile gets the same
        // string.
        while (text.size() < length)
            text += text;
        text.truncate(length);
        MarkdownViewModel view;
        // Set before streaming starts, so this short text is shown at once and adds nothing to the
        // compile count checked at the end.
        view.setContent({MarkdownContent::Kind::Markdown, u"Before"_qs});
        view.setStreaming(streaming);
        QTRY_COMPARE_WITH_TIMEOUT(view.isSettled(), true, TestSupport::eventWaitMs);
        view.setContent({MarkdownContent::Kind::Markdown, text});
        // Read before the event loop runs, so a true value means that setContent() itself finished
        // the work.
        QCOMPARE(view.isSettled(), atOnce);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSettled(), TestSupport::eventWaitMs);
        if (!streaming)
            QVERIFY(view.items()->items() == fullCompile(text));
        // The statistic counts compiles on the worker only, so a text shown at once leaves it at
        // 0.
        QCOMPARE(view.statistics().compiles, atOnce ? 0 : 1);
    }

    // A content handed over through showContent() (a list row bound to another message) shows its
    // items before the call returns, whatever its length and whether the view streams, without the
    // view ever announcing itself unsettled; a view QML is still making shows them as it completes.
    void shownContentShowsAtOnceWhateverItsLength_data() {
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("madeInQml");
        QTest::newRow("settled") << false << false;
        QTest::newRow("streaming") << true << false;
        QTest::newRow("made in QML") << false << true;
    }
    void shownContentShowsAtOnceWhateverItsLength() {
        QFETCH(bool, streaming);
        QFETCH(bool, madeInQml);
        QString text = QString::fromUtf8(itemsReply);
        // More than four times the limit, so the plain setContent() path would not have shown it
        // at once.
        while (text.size() <= 4 * MarkdownViewModel::atOnceLimit)
            text += text;
        MarkdownViewModel view;
        view.setStreaming(streaming);
        if (madeInQml)
            view.classBegin();
        // Created after streaming is set, so only signals from the handover onwards are counted.
        QSignalSpy settled(&view, &MarkdownViewModel::settledChanged);
        view.showContent({MarkdownContent::Kind::Markdown, text});
        // Between classBegin() and componentComplete() the content is only held, and the view
        // stays silent.
        if (madeInQml) {
            QCOMPARE(settled.count(), 0);
            view.componentComplete();
        }
        QVERIFY(view.isSettled());
        // One signal in each row, whether it came from showContent() or from componentComplete().
        // Going unsettled and back would add another.
        QCOMPARE(settled.count(), 1);
        QVERIFY(view.items()->items() == fullCompile(text));
    }

    // A view made in QML gets its options after its content: its items are made once, at once, with
    // the options, when it is complete.
    void aViewMadeInQmlCompilesOnceItIsComplete() {
        MarkdownViewModel view;
        // Follows the order in which QML builds an object: begin, properties one after another,
        // complete. Compiling at setContent() would use options that are not final yet.
        view.classBegin();
        view.setContent({MarkdownContent::Kind::Markdown, u"# Title\n\nsome text"_qs});
        MarkdownOptions options;
        options.textColor = QColor(Qt::darkGreen);
        view.setOptions(options);
        // Nothing has been compiled so far, so the single empty text of a new view is still there.
        QCOMPARE(view.items()->rowCount(), 1);
        QVERIFY(view.items()->items().first().text()->isEmpty());
        view.componentComplete();
        QVERIFY(view.isSettled());
        QVERIFY(view.items()->items() == fullCompile(u"# Title\n\nsome text"_qs, options));
    }

    // The synchronous path shows the items at once; the compile in flight is dropped when it ends, and
    // a change of options meanwhile compiles again with them.
    void synchronousPathAndNewOptions() {
        MarkdownViewModel view;
        // While streaming even a short text goes to the worker, so a compile is already under way
        // when compileNow() is called.
        view.setStreaming(true);
        view.setContent({MarkdownContent::Kind::Markdown, u"# Title\n\nsome text"_qs});
        view.compileNow();
        QVERIFY(view.isSettled());
        QVERIFY(view.items()->items() == fullCompile(u"# Title\n\nsome text"_qs));
        ModelLog log(view.items());
        // Waits for the worker's compile to end; compileNow() is not part of this count. The empty
        // log shows that the late result touched no row.
        QTRY_COMPARE_WITH_TIMEOUT(view.statistics().compiles, 1, TestSupport::eventWaitMs);
        QCOMPARE(log.take(), QString());

        view.setContent({MarkdownContent::Kind::Markdown, u"# Title\n\nmore text"_qs});
        MarkdownOptions options;
        options.textColor = QColor(Qt::darkGreen);
        // Changes the options while the compile of the new text is pending, so that result is out
        // of date before it arrives.
        view.setOptions(options);
        QTRY_VERIFY_WITH_TIMEOUT(view.isSettled(), TestSupport::eventWaitMs);
        // One compile from the first part, one started for the new text and one more with the new
        // options.
        QCOMPARE(view.statistics().compiles, 3);
        QVERIFY(view.items()->items() == fullCompile(u"# Title\n\nmore text"_qs, options));
    }
};

// As the test class is defined in this .cpp file, its moc output is included below it.
VANTREL_GUI_TEST_CLASS(MarkdownItemsModelTest)
#include "MarkdownItemsModelTest.moc"
