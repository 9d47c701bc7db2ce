// The data controls screen over its real model: the switch, the confirmations before each
// destructive step (which a click outside dismisses), the outcome alerts with their texts, the rows that wait
// while a request runs, the "Learn more" and "Help" links, and the licences page read from the app's
// resources, shown without laying out its whole text.
#include "SettingsFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Vantrel/UI/Settings/BundledDocument.h"
#include "Vantrel/UI/Settings/DocumentBlocks.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQuickTest/quicktest.h>
#include <optional>

class DataControlsViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsTest::SettingsServices> services;
    // Made by the services and bound to by the screen, so it has to outlive the screen and go
    // before the services.
    std::unique_ptr<Vantrel::DataControlsViewModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    // Owned here: the window's content item is only its visual parent. Declared after the engine
    // and the window, so it is destroyed before both.
    std::unique_ptr<QQuickItem> screen;

    // Alerts are looked up as plain QObjects because a popup is not an Item; item() would not find
    // them.
    QObject *object(const QString &name) const { return screen->findChild<QObject *>(name); }
    QQuickItem *item(const QString &name) const { return screen->findChild<QQuickItem *>(name); }
    bool isOpen(const QString &alert) const {
        // An alert that is not found reads as closed, which lets the waiting checks poll from the
        // first moment. "opened" is true only once the popup has fully opened, so a check right
        // after the click that opens it has to wait.
        QObject *found = object(alert);
        return found && found->property("opened").toBool();
    }
    QString text(const QString &alert, const char *part) const {
        QObject *found = object(alert);
        return found ? found->property(part).toString() : QString();
    }
    void click(QQuickItem *it) {
        // Clicked where the settled layout puts it.
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        // A failed check leaves only this helper: the test is marked as failed, but the body that
        // called it goes on with its next line.
        QVERIFY(it);
        // The centre in scene coordinates, which are the window's own: an item 390 wide and 44
        // high at (0, 100) is clicked at (195, 122). Nothing is scrolled, so the centre has to lie
        // inside the window.
        const QRectF rect = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        QTest::mouseClick(&window, Qt::LeftButton, {}, rect.center().toPoint());
    }
    void click(const QString &name) { click(item(name)); }
    // The item of that name among the visual children of root, at any depth.
    static QQuickItem *findVisual(QQuickItem *root, const QString &name) {
        if (!root)
            return nullptr;
        // Depth first: a child is compared before its own descendants, and those before its next
        // sibling. The search follows visual children because an item created by a view or a
        // repeater need not be a QObject child of the item it is shown in, where findChild would
        // miss it. The root itself is not compared.
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findVisual(child, name))
                return found;
        }
        return nullptr;
    }
    // The button of an open alert, which lives in the window's overlay.
    void press(const QString &alert, const QString &button) {
        QTRY_VERIFY2(isOpen(alert), qPrintable(alert));
        auto *content = qvariant_cast<QQuickItem *>(object(alert)->property("contentItem"));
        // Buttons are named after their label, spaces included, such as "alertButton_Confirm
        // Export"; changing a label therefore changes the name to press.
        const QString name = QStringLiteral("alertButton_") + button;
        // The alert can be open before its buttons can be found, so the search is repeated until
        // it succeeds or times out.
        QTRY_VERIFY2(findVisual(content, name), qPrintable(name));
        click(findVisual(content, name));
    }
    void show(const char *file = "qrc:/Vantrel/DataControlsView.qml") {
        QQmlComponent component(&engine, QUrl(QLatin1String(file)));
        // In the window from the start, so that its alerts find the window's overlay.
        QVariantMap properties{{QStringLiteral("parent"), QVariant::fromValue(window.contentItem())}};
        // A test that has reset the model gets a page without a viewModel; for the others the
        // pointer is lent, and the fixture keeps ownership.
        if (model)
            properties.insert(QStringLiteral("viewModel"), QVariant::fromValue(model.get()));
        // The cast gives null both when the page fails to load and when its root is not an Item;
        // the next line then reports the component's errors.
        screen.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        QVERIFY2(screen, qPrintable(component.errorString()));
        // The size is copied once and does not follow the window, so a test that needs another
        // size resizes the window before calling show().
        screen->setSize(window.size());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        window.resize(390, 844);
        window.show();
    }
    void init() {
        // Runs before each data row as well as each plain test, so recorded requests, events and
        // counters start afresh and can be compared with exact numbers.
        services = std::make_unique<SettingsTest::SettingsServices>();
        model = services->dataControls();
    }
    void cleanup() {
        // Users go before what they use: the screen's bindings read the model, and the model came
        // from the services. Resetting a model that a test has already dropped does nothing.
        screen.reset();
        model.reset();
        services.reset();
    }

    void theSwitchStoresTheChoiceAndTheNoteLinksToItsArticle() {
        show();
        // Compared as a whole list, so a second event logged while the screen opens would fail
        // here too.
        QCOMPARE(services->eventNames(), QStringList{"iOS: Navigation: Account"});
        click(QStringLiteral("historyRow"));
        QCOMPARE(services->settings->historyEnabled(), false);
        QCOMPARE(services->eventNames().last(), QStringLiteral("iOS: Account: History Disabled"));

        // The note links to the article, its address escaped into the note's own markup.
        QVERIFY(
            model->historyFooter().endsWith(QStringLiteral("<a href=\"%1\">Learn more</a>")
                                                .arg(model->learnMoreURL().toString(QUrl::FullyEncoded))));
        // Called by name, as QML reaches it, in place of a click on the link, whose position
        // inside the wrapped text is not known here.
        QMetaObject::invokeMethod(model.get(), "openPage", Q_ARG(QUrl, model->learnMoreURL()));
        QCOMPARE(services->opened.last().path(), QStringLiteral("/en/articles/7730893-data-controls-faq"));
        // The path is fixed, but the host follows the deployment's help centre address, so it is
        // compared with that setting and not with a literal.
        QCOMPARE(services->opened.last().host(), services->deployment.helpCenterURL.host());
    }

    void exportingAsksFirstThenWaitsThenTells() {
        // Keeps the reply back until answerHeld() is called. Without this the request could finish
        // before the loading state is looked at.
        services->transport->holdRequestsTo(QStringLiteral("/accounts/data_export"));
        show();
        click(QStringLiteral("exportRow"));
        QVERIFY(text(QStringLiteral("exportConfirmation"), "message")
                    .startsWith(QStringLiteral("Your account details and conversations will be included")));
        press(QStringLiteral("exportConfirmation"), QStringLiteral("Confirm Export"));
        QTRY_COMPARE_WITH_TIMEOUT(services->transport->held.size(), 1, TestSupport::eventWaitMs);

        QQuickItem *row = item(QStringLiteral("exportRow"));
        QVERIFY(row->property("isLoading").toBool());
        QVERIFY(!row->isEnabled());
        // The second click falls on a disabled row and must not bring the confirmation up again
        // while the export runs.
        click(row);
        QVERIFY(!isOpen(QStringLiteral("exportConfirmation")));

        // Releases the first held request with status 500, which takes the model from waiting to
        // the failure outcome.
        services->transport->answerHeld(0, "{}", 500);
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(QStringLiteral("exportFailure")), TestSupport::eventWaitMs);
        QCOMPARE(
            text(QStringLiteral("exportFailure"), "heading"),
            QStringLiteral("We were unable to process your export at this time. Please try again later."));
        QVERIFY(row->isEnabled());
    }

    // The confirmations are action sheets, which a click outside dismisses without acting; an
    // alert stays until one of its buttons is chosen.
    void aClickOutsideDismissesOnlyTheConfirmations_data() {
        QTest::addColumn<QString>("row"); // empty: the alert is opened as an outcome would open it
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("dismissed");
        QTest::newRow("Export Data") << "exportRow"
                                     << "exportConfirmation" << true;
        QTest::newRow("Are you sure?") << "deleteRow"
                                       << "deletionConfirmation" << true;
        QTest::newRow("Clear chat history") << "clearRow"
                                            << "clearConfirmation" << true;
        QTest::newRow("the export's failure alert") << ""
                                                    << "exportFailure" << false;
    }
    void aClickOutsideDismissesOnlyTheConfirmations() {
        QFETCH(QString, row);
        QFETCH(QString, dialog);
        QFETCH(bool, dismissed);
        show();
        // The failure alert is opened by its own method: reaching it through a failed export would
        // leave a recorded request and break the check below that none was sent.
        if (row.isEmpty())
            QMetaObject::invokeMethod(object(dialog), "open");
        else
            click(row);
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(dialog), TestSupport::eventWaitMs);
        // A point near the window's top left corner, which has to stay outside each dialog for the
        // click to count as one beside it.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_COMPARE_WITH_TIMEOUT(isOpen(dialog), !dismissed, TestSupport::eventWaitMs);
        // Dismissing a confirmation must not count as agreeing to it: no export, deletion or
        // clearing has reached the transport.
        QVERIFY(services->transport->requests.isEmpty());
        if (!row.isEmpty()) {
            // Nothing was started, and the row asks again.
            QVERIFY(item(row)->isEnabled());
            click(row);
            QTRY_VERIFY_WITH_TIMEOUT(isOpen(dialog), TestSupport::eventWaitMs);
        }
    }

    void aFailedClearTellsWhatWentWrong_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A reply that lacks "success" counts as a failure too, and with no detail to quote the
        // message falls back to a general sentence.
        QTest::newRow("no detail")
            << QByteArray("{}")
            << "Encountered an error: Could not clear the conversations.\nPlease try again.";
        // The server's detail comes without a full stop and the message adds one: "Too many
        // requests" is shown as "Too many requests." before the line break.
        QTest::newRow("a detail") << QByteArray(R"({"success": false, "detail": "Too many requests"})")
                                  << "Encountered an error: Too many requests.\nPlease try again.";
    }
    void aFailedClearTellsWhatWentWrong() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        services->transport->route(QStringLiteral("/conversations"), body);
        show();
        click(QStringLiteral("clearRow"));
        QCOMPARE(text(QStringLiteral("clearConfirmation"), "message"),
                 QStringLiteral("All your chats will be cleared from history. This cannot be undone."));
        press(QStringLiteral("clearConfirmation"), QStringLiteral("Confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(QStringLiteral("clearError")), TestSupport::eventWaitMs);
        QCOMPARE(text(QStringLiteral("clearError"), "heading"), QStringLiteral("Unable to clear chats"));
        QCOMPARE(text(QStringLiteral("clearError"), "message"), message);

        press(QStringLiteral("clearError"), QStringLiteral("OK"));
        // Checked on the model and not on the alert: closing the alert has to clear the flag that
        // raised it.
        QTRY_VERIFY_WITH_TIMEOUT(!model->showsClearConversationsError(), TestSupport::eventWaitMs);
    }

    void copiesLeftOnTheDeviceCanBeRemovedAgain() {
        services->transport->route(QStringLiteral("/conversations"), R"({"success": true})");
        // The server clears its side, but the first local deletion fails, which leads to the alert
        // about copies still on the device.
        services->cache->failingDeletes = 1;
        show();
        TestSupport::awaitTask(model->clearConversations());
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(QStringLiteral("clearError")), TestSupport::eventWaitMs);
        QCOMPARE(text(QStringLiteral("clearError"), "message"),
                 QString::fromLatin1(Vantrel::DataControlsViewModel::localCopiesRemainText));
        press(QStringLiteral("clearError"), QStringLiteral("Try Again"));
        // The failed attempt is counted as well: one failure and one retry make 2. The request
        // count stays at 1, because trying again removes only the local copies and does not ask
        // the server a second time.
        QTRY_COMPARE_WITH_TIMEOUT(services->cache->deletes, 2, TestSupport::eventWaitMs);
        QCOMPARE(services->transport->requests.size(), 1);
    }

    void aDeletionSeenHereEndsOnlyThroughSignOut() {
        services->transport->route(QStringLiteral("/accounts/deactivate"), "{}");
        show();
        click(QStringLiteral("deleteRow"));
        QCOMPARE(text(QStringLiteral("deletionConfirmation"), "heading"), QStringLiteral("Are you sure?"));
        press(QStringLiteral("deletionConfirmation"), QStringLiteral("Delete Account"));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(QStringLiteral("deletionSuccess")), TestSupport::eventWaitMs);
        // The account is already gone on the server, yet the session stays until the user presses
        // the button.
        QCOMPARE(services->session->logouts, 0);

        // Escape closes an ordinary popup. This one has to stay, since its button is the way on to
        // signing out.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(isOpen(QStringLiteral("deletionSuccess")));
        press(QStringLiteral("deletionSuccess"), QStringLiteral("Sign Out"));
        QTRY_COMPARE_WITH_TIMEOUT(services->session->logouts, 1, TestSupport::eventWaitMs);
    }

    void aFailedDeletionOffersTheHelpCentre() {
        services->transport->route(QStringLiteral("/accounts/deactivate"), "{}", 500);
        show();
        // Started on the model directly, so the alert is shown to follow the model's outcome and
        // not the row's click.
        model->deleteAccount();
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(QStringLiteral("deletionFailure")), TestSupport::eventWaitMs);
        const QUrl home = model->helpCenterHome();
        QCOMPARE(
            text(QStringLiteral("deletionFailure"), "heading"),
            QStringLiteral("There was an error with your account deletion. Please try again. If the problem "
                           "continues, please visit us at ") +
                home.host() + QLatin1Char('.'));
        press(QStringLiteral("deletionFailure"), QStringLiteral("Help"));
        // The whole list is compared: Help opens the help centre's home page once and nothing
        // else.
        QCOMPARE(services->opened, QList<QUrl>{home});
        QTRY_VERIFY_WITH_TIMEOUT(!isOpen(QStringLiteral("deletionFailure")), TestSupport::eventWaitMs);
    }

    // Only the changes seen while the screen shows raise an alert.
    void anOutcomeReachedWhileClosedRaisesNothing() {
        services->transport->route(QStringLiteral("/accounts/data_export"), "{}");
        // The export runs to its end before any screen exists, so the status is already "exported"
        // when the page first binds to it.
        model->exportData();
        QTRY_COMPARE_WITH_TIMEOUT(model->dataExportStatus(),
                                  Vantrel::DataControlsViewModel::DataExportStatus::exported,
                                  TestSupport::eventWaitMs);
        show();
        // Lets events queued while the page was created run, so that an alert opened by one of
        // them would be noticed.
        QCoreApplication::processEvents();
        QVERIFY(!isOpen(QStringLiteral("exportSuccess")));
    }

    void theLicencesOpenFromTheAppsResources() {
        model.reset();
        show("qrc:/Vantrel/LicensesView.qml");
        auto *page = item("licensesDocument");
        QVERIFY(page);
        QString licences;
        // Read from the list's model and not from its items, since blocks out of view have no text
        // item to search.
        for (const QVariant &block : page->property("model").toList())
            licences += block.toMap().value(QStringLiteral("text")).toString();
        for (const char *name : {"Qt 6", "QCoro", "QtKeychain", "cmark-gfm", "simdjson", "highlight.js",
                                 "ICU", "The icon set", "Inter", "Charis SIL", "Noto Color Emoji",
                                 "GStreamer", "FFmpeg", "PulseAudio", "GNU LESSER GENERAL PUBLIC LICENSE"})
            QVERIFY2(licences.contains(QLatin1String(name)), name);
    }

    // The page shows at once: its list lays out the blocks in view only, the heading at its top, and
    // the others as they scroll in; the last block is there at the end.
    void theLicencesShowWithoutLayingOutTheirWholeText() {
        model.reset();
        window.resize(540, 620);
        show("qrc:/Vantrel/LicensesView.qml");
        QVERIFY(QQuickTest::qWaitForPolish(&window));
        // A second reader of the same page supplies the full text and the blocks to measure the
        // shown page against.
        Vantrel::BundledDocument document;
        document.setUrl(QUrl(QStringLiteral("qrc:/Vantrel/Licenses.html")));
        // Walks the visual tree breadth first and collects the visible text items. QQuickText is a
        // private Qt class, so it is recognised by its name, which also matches types derived from
        // it.
        const auto texts = [this] {
            QList<QQuickItem *> found;
            QList<QQuickItem *> pending{screen.get()};
            while (!pending.isEmpty()) {
                QQuickItem *it = pending.takeFirst();
                if (it->inherits("QQuickText") && it->isVisible())
                    found << it;
                pending += it->childItems();
            }
            return found;
        };
        qsizetype laidOut = 0;
        QQuickItem *heading = nullptr;
        for (QQuickItem *text : texts()) {
            const QString shown = text->property("text").toString();
            laidOut += shown.size();
            if (shown.contains(QLatin1String("<h2>Licenses</h2>")))
                heading = text;
        }
        // The text held by visible items must be under a twentieth of the page: for a page of
        // 200,000 characters, fewer than 10,000.
        QVERIFY2(laidOut * 20 < document.text().size(), qPrintable(QString::number(laidOut)));
        QVERIFY(heading);
        QVERIFY(heading->mapToScene(QPointF(0, 0)).y() < 100);

        auto *list = item("licensesDocument");
        const QString last = document.blocks().constLast().text;
        // The bottom edge of the last block in the list's own coordinates, or nothing while that
        // block has no visible item. It is worked out anew at each call, because items come and go
        // as the list moves.
        const auto lastBottom = [&]() -> std::optional<qreal> {
            for (QQuickItem *text : texts()) {
                if (text->property("text").toString() == last)
                    return text->mapToItem(list, QPointF(0, text->height())).y();
            }
            return std::nullopt;
        };
        // The list places its end by the heights of the blocks it has laid out so far: placed again,
        // it finds the blocks it laid out there.
        for (int i = 0; i < 10 && !(lastBottom() && *lastBottom() <= list->height()); ++i) {
            // Repeated until the last block's bottom is within the list's height, ten times at
            // most. In a list 620 high, a bottom at 900 asks for another pass and one at 600 ends
            // the loop.
            QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
            QVERIFY(QQuickTest::qWaitForPolish(&window));
        }
        QVERIFY(lastBottom());
        QVERIFY2(*lastBottom() > 0 && *lastBottom() <= list->height(),
                 qPrintable(QStringLiteral("%1 in %2").arg(*lastBottom()).arg(list->height())));
        // The window is shared, so the size set in initTestCase() is put back for the tests that
        // follow.
        window.resize(390, 844);
    }

    // A paragraph kept as written is cut between two lines that are not blank, in pieces of about
    // forty lines, each after the first continuing the one before: read in order, the pieces give its
    // lines back, and no piece begins or ends with a blank line, which a piece's edge would lose.
    // Headings and other paragraphs stay whole.
    void aLongParagraphIsCutBetweenItsLines() {
        QStringList lines;
        for (int i = 0; i < 130; ++i)
            lines << (i % 40 == 39 || i == 80 ? QString() : QStringLiteral(" line %1 &lt;x&gt;").arg(i));
        const QString paragraph = lines.join(QLatin1Char('\n'));
        const QString page = QStringLiteral("<html><head><title>T</title></head><body>\n<h3>Name</h3>\n"
                                            "<p>Used by: all.</p>\n<p style=\"white-space: pre-wrap\">") +
                             paragraph + QStringLiteral("</p>\n</body></html>\n");
        const QList<Vantrel::DocumentBlock> blocks = Vantrel::documentBlocks(page);
        // The title in the page's head yields no block: the heading comes first, then the ordinary
        // paragraph, each whole.
        QCOMPARE(blocks.mid(0, 2), (QList<Vantrel::DocumentBlock>{{QStringLiteral("<h3>Name</h3>")},
                                                                  {QStringLiteral("<p>Used by: all.</p>")}}));
        // Each piece must be a complete paragraph with the same style, or its line breaks would
        // collapse when shown alone. The dot has to match newlines because a piece spans many
        // lines.
        const QRegularExpression piece(QStringLiteral("^<p style=\"white-space: pre-wrap\">(.*)</p>$"),
                                       QRegularExpression::DotMatchesEverythingOption);
        QStringList texts;
        for (const Vantrel::DocumentBlock &block : blocks.mid(2)) {
            const QRegularExpressionMatch match = piece.match(block.text);
            QVERIFY2(match.hasMatch(), qPrintable(block.text));
            // Only the first piece starts a block of its own.
            QCOMPARE(block.continues, !texts.isEmpty());
            const QStringList pieceLines = match.captured(1).split(QLatin1Char('\n'));
            // split() keeps empty parts and returns at least one, so a blank line at either edge
            // shows up here as an empty string.
            QVERIFY(!pieceLines.constFirst().isEmpty() && !pieceLines.constLast().isEmpty());
            QVERIFY(pieceLines.size() <= 42);
            texts << match.captured(1);
        }
        QVERIFY(texts.size() >= 3);
        // The newline at a cut belongs to neither piece, so joining with one newline has to give
        // the paragraph back exactly.
        QCOMPARE(texts.join(QLatin1Char('\n')), paragraph);
    }

    // A licence text that several components share shows once, under the names of those that use it;
    // where a component's notice left it out, it points to that text.
    void aSharedLicenceTextShowsOnceWithItsUsers() {
        Vantrel::BundledDocument document;
        document.setUrl(QUrl(QStringLiteral("qrc:/Vantrel/Licenses.html")));
        const QString page = document.text();
        // The title and the version may stand on separate lines, hence the whitespace match
        // between them.
        QCOMPARE(page.count(QRegularExpression(QStringLiteral("LESSER GENERAL PUBLIC LICENSE\\s+Version 3"))),
                 1);
        // Each section: its heading, the users' line of a licence text, and what follows up to the next.
        const QRegularExpression heading(
            QStringLiteral("<h3>([^<]*)</h3>\\n(?:<p>Used by: ([^<]*)</p>\\n)?"));
        QList<QRegularExpressionMatch> sections;
        for (const auto &match : heading.globalMatch(page))
            sections << match;
        // Maps a section's heading to its users' line, which is empty for a section without one. A
        // pointer to such a section, or to a heading that does not exist, therefore fails the
        // check below.
        QHash<QString, QString> usersOf;
        for (const auto &match : sections)
            usersOf.insert(match.captured(1), match.captured(2));
        // Captures the name between the curly quotes, which has to equal the heading of the
        // licence text's own section.
        const QRegularExpression pointer(QStringLiteral("under \u201c(Licence text: [^\u201d]*)\u201d"));
        int pointers = 0;
        for (qsizetype i = 0; i < sections.size(); ++i) {
            // A section's text ends where the next heading starts, and the last one runs to the
            // end of the page.
            const qsizetype end = i + 1 < sections.size() ? sections.at(i + 1).capturedStart() : page.size();
            const QString component = sections.at(i).captured(1);
            const QString text = page.mid(sections.at(i).capturedEnd(), end - sections.at(i).capturedEnd());
            for (const auto &to : pointer.globalMatch(text)) {
                ++pointers;
                // Both directions have to agree: if a component's section points to a licence
                // text, that text's "Used by" line must name the component.
                QVERIFY2(usersOf.value(to.captured(1)).contains(component),
                         qPrintable(QStringLiteral("%1 -> %2").arg(component, to.captured(1))));
            }
        }
        // Without this, a change of wording that the pattern no longer matches would let the loop
        // pass with nothing checked.
        QVERIFY(pointers > 0);
    }

    // Read once per URL, and only from the app's resources.
    void aDocumentReadsOnlyTheAppsOwnPages() {
        Vantrel::BundledDocument document;
        document.setUrl(QUrl());
        QVERIFY(document.text().isEmpty());
        document.setUrl(QUrl(QStringLiteral("file:///etc/hostname")));
        QVERIFY(document.text().isEmpty());
        // Neither the empty URL nor the file URL counts as a read: they are turned away before
        // anything is opened.
        QCOMPARE(document.reads(), 0);
        document.setUrl(QUrl(QStringLiteral("qrc:/Vantrel/Licenses.html")));
        // Setting the same URL again keeps the text already read, so the count stays at 1.
        document.setUrl(QUrl(QStringLiteral("qrc:/Vantrel/Licenses.html")));
        QCOMPARE(document.reads(), 1);
        QVERIFY(document.text().contains(QLatin1String("<h2>Licenses</h2>")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included below, after the
// class is complete.
VANTREL_GUI_TEST_CLASS(DataControlsViewTest)
#include "DataControlsViewTest.moc"
