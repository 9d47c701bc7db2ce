// The data controls' model over the real backend client and repository: the history switch's single
// event and write, the export and deletion statuses with their events and log lines, clearing with
// each kind of failure and its text, a request of a running kind ignored, the local copies that a
// successful backend clear could not remove, and the sign-out after a deletion nobody saw.
#include "SettingsFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QSignalSpy>

using SettingsTest::SettingsServices;
using Vantrel::DataControlsViewModel;
using Status = DataControlsViewModel::DataExportStatus;
using Deletion = DataControlsViewModel::AccountDeletionStatus;

// Each test builds its own services, whose transport answers by path with the body and status the
// test gives it. The model's effects are then read from the recorders around it: the reported
// events, the log, the session's logouts and the deletes on the conversation cache. Event names
// are compared word for word, so a renamed event fails here.
class DataControlsViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void theHistorySwitchReportsAndStoresEachChangeOnce() {
        SettingsServices services;
        // Starts from a known value, so that switching on below is a real change and not a repeat
        // of what is stored.
        services.settings->setHistoryEnabled(false);
        auto model = services.dataControls();
        QVERIFY(!model->historyEnabled());

        model->setHistoryEnabled(true);
        // Lets the stored value come back from the settings to the model. That echo must not be
        // reported as a second change.
        QCoreApplication::processEvents();
        QVERIFY(model->historyEnabled());
        QVERIFY(services.settings->historyEnabled());
        QCOMPARE(services.eventNames(), QStringList{"iOS: Account: History Enabled"});

        // Already stored: nothing. A change stored elsewhere reaches the switch, unreported.
        model->setHistoryEnabled(true);
        // Goes straight to the settings, past the model, as another part of the app would.
        services.settings->setHistoryEnabled(false);
        QTRY_VERIFY_WITH_TIMEOUT(!model->historyEnabled(), TestSupport::eventWaitMs);
        QCoreApplication::processEvents();
        // Still the one event from the first switch: neither the repeated true nor the false
        // stored elsewhere added another.
        QCOMPARE(services.events->size(), 1);
    }

    void twoFailedExportsEachPassThroughExporting() {
        SettingsServices services;
        services.transport->route(QStringLiteral("/accounts/data_export"), QByteArray("{}"), 500);
        auto model = services.dataControls();
        // Collects each status as it is signalled. The end state of both runs is the same, so the
        // final value alone could not show that the second one ran.
        QList<Status> seen;
        connect(model.get(), &DataControlsViewModel::dataExportStatusChanged, this,
                [&] { seen << model->dataExportStatus(); });

        model->exportData();
        QTRY_COMPARE_WITH_TIMEOUT(model->dataExportStatus(), Status::failed, TestSupport::eventWaitMs);
        model->exportData();
        // Waits for the number of changes and not for the failed status, which the first run
        // already left behind. Two runs with two changes each make four.
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 4, TestSupport::eventWaitMs);

        QCOMPARE(seen, (QList<Status>{Status::exporting, Status::failed, Status::exporting, Status::failed}));
        QCOMPARE(services.eventNames(),
                 (QStringList{"iOS: Account: Data Export Request", "iOS: Account: Data Export Error",
                              "iOS: Account: Data Export Request", "iOS: Account: Data Export Error"}));
        QCOMPARE(services.logger->lines().filter(QStringLiteral("Unable to export account data")).size(), 2);
    }

    // A second request while one of its kind runs is ignored, unreported and unlogged.
    void aRunningRequestIsNotStartedAgain() {
        SettingsServices services;
        // Held requests stay unanswered, so each kind is still running when it is asked for again.
        services.transport->holdRequestsTo();
        // One body serves all three kinds of request.
        services.transport->otherwise = TestSupport::FakeRequestMaker::response(200, "{\"success\": true}");
        auto model = services.dataControls();

        model->exportData();
        model->exportData();
        model->deleteAccount();
        model->deleteAccount();
        model->startClearConversations();
        model->startClearConversations();
        // Six calls, but one request and one event for each of the three kinds. A repeat is
        // refused only by a running request of its own kind: the export does not block the
        // deletion or the clearing.
        QCOMPARE(services.transport->requests.size(), 3);
        QCOMPARE(services.events->size(), 3);

        // With the screen shown, the deletion waits for its alert and does not sign out by itself.
        model->setScreenShown(true);
        services.transport->releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(model->dataExportStatus(), Status::exported, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(model->accountDeletionStatus(), Deletion::deleted,
                                  TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(services.cache->deletes, 1, TestSupport::eventWaitMs);
        QCOMPARE(services.eventNames().filter(QStringLiteral("Success")).size(), 3);
    }

    void aFailedClearShowsItsText_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A 200 is not enough: the body has to say success. An empty object says nothing and
        // counts as a failure, with the general text.
        QTest::newRow("success absent") << 200 << QByteArray("{}") << "Could not clear the conversations.";
        QTest::newRow("success false")
            << 200 << QByteArray(R"({"success": false})") << "Could not clear the conversations.";
        QTest::newRow("with a detail")
            << 200 << QByteArray(R"({"success": false, "detail": "Try again later"})") << "Try again later";
        // The expected text comes from the error type itself, so this row checks that the model
        // passes the backend error's description on and does not fix the wording.
        QTest::newRow("backend error")
            << 503 << QByteArray("{}")
            << API::APIError::codeError(503, "{}", std::nullopt, std::nullopt).errorDescription();
    }
    void aFailedClearShowsItsText() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        SettingsServices services;
        services.transport->route(QStringLiteral("/conversations"), body, status);
        auto model = services.dataControls();

        // Runs the clearing to its end, so the checks below need no waits.
        TestSupport::awaitTask(model->clearConversations());

        QVERIFY(model->showsClearConversationsError());
        QCOMPARE(model->clearConversationsErrorMessage(), message);
        QVERIFY(!model->localCopiesRemain());
        // The local copies are touched only after the backend has agreed. Here it has not, so
        // nothing was deleted on the device and the flag for leftover copies stays off.
        QCOMPARE(services.cache->deletes, 0);
        QCOMPARE(services.eventNames(), (QStringList{"iOS: Account: Clear Conversations Request",
                                                     "iOS: Account: Clear Conversations Error"}));
        QCOMPARE(services.logger->lines().filter(QStringLiteral("Failed to clear conversations.")).size(), 1);

        // Dismissed, the next failure shows it again.
        model->setShowsClearConversationsError(false);
        TestSupport::awaitTask(model->clearConversations());
        QVERIFY(model->showsClearConversationsError());
    }

    void aClearEmptiesTheRepositoryAfterTheBackend() {
        SettingsServices services;
        services.transport->route(QStringLiteral("/conversations"), R"({"success": true})");
        auto model = services.dataControls();
        // The order is backend first, then the device: one PATCH request, then one delete on the
        // cache, and only then the success event.
        TestSupport::awaitTask(model->clearConversations());
        QCOMPARE(services.cache->deletes, 1);
        QVERIFY(!model->showsClearConversationsError());
        QCOMPARE(services.eventNames(), (QStringList{"iOS: Account: Clear Conversations Request",
                                                     "iOS: Account: Clear Conversations Success"}));
        QCOMPARE(services.transport->requests.first().method, QByteArray("PATCH"));
    }

    // The chats are gone on the backend; only this device's copies remain, and only they are retried.
    void copiesLeftOnTheDeviceAreToldApartAndRetriedAlone() {
        SettingsServices services;
        services.transport->route(QStringLiteral("/conversations"), R"({"success": true})");
        // Only the first delete fails, so the retry further down succeeds.
        services.cache->failingDeletes = 1;
        auto model = services.dataControls();

        TestSupport::awaitTask(model->clearConversations());
        QVERIFY(model->showsClearConversationsError());
        // This flag tells the two failures apart. The error alert shows in both, but here the
        // backend part is done and a retry must not repeat it.
        QVERIFY(model->localCopiesRemain());
        QCOMPARE(model->clearConversationsErrorMessage(),
                 QStringLiteral("Your chats were cleared from your history, but the copies on this device "
                                "could not be removed."));
        // The backend succeeded, yet the clearing as a whole is reported as an error, because the
        // copies on the device are still there.
        QCOMPARE(services.eventNames().last(), QStringLiteral("iOS: Account: Clear Conversations Error"));

        model->setShowsClearConversationsError(false);
        model->retryLocalReset();
        // The cache counts attempts: one for the failed delete and one for the retry.
        QTRY_COMPARE_WITH_TIMEOUT(services.cache->deletes, 2, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(services.eventNames().last(),
                                  QStringLiteral("iOS: Account: Clear Conversations Success"),
                                  TestSupport::eventWaitMs);
        // Still the single request of the first clearing; the retry never went to the backend.
        QCOMPARE(services.transport->requests.size(), 1);
        QVERIFY(!model->showsClearConversationsError());
    }

    void aDeletionSignsOutAtOnceUnlessItsAlertOffersIt() {
        SettingsServices services;
        services.transport->route(QStringLiteral("/accounts/deactivate"), "{}");
        auto seen = services.dataControls();
        // Set before the deletion is asked for, since it decides what follows a successful one:
        // with the screen shown, its alert offers the sign-out and the model waits for logout.
        seen->setScreenShown(true);
        seen->deleteAccount();
        QTRY_COMPARE_WITH_TIMEOUT(seen->accountDeletionStatus(), Deletion::deleted, TestSupport::eventWaitMs);
        // Gives an unwanted sign-out the chance to happen before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(services.session->logouts, 0);
        seen->logout();
        QTRY_COMPARE_WITH_TIMEOUT(services.session->logouts, 1, TestSupport::eventWaitMs);

        // A second model over the same services, never told that its screen is shown. It signs out
        // by itself after the deletion, which takes the shared count from 1 to 2.
        auto unseen = services.dataControls();
        unseen->deleteAccount();
        QTRY_COMPARE_WITH_TIMEOUT(services.session->logouts, 2, TestSupport::eventWaitMs);
        QCOMPARE(unseen->accountDeletionStatus(), Deletion::deleted);
    }

    // A refusal, or a 2xx that is no JSON (a captive portal's page, an empty answer), shows as a
    // failure: nothing says exported or deleted, and the user stays signed in.
    void aFailedExportOrDeletionIsLoggedAndReported_data() {
        // Each row is used for both requests. The two 2xx rows matter most: judged by the status
        // code alone, they would pass for a finished export or deletion.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("200 HTML page")
            << 200 << QByteArray("<html><body>Sign in to the network</body></html>");
        QTest::newRow("204 empty") << 204 << QByteArray();
    }
    void aFailedExportOrDeletionIsLoggedAndReported() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        SettingsServices services;
        services.transport->route(QStringLiteral("/accounts/data_export"), body, status);
        services.transport->route(QStringLiteral("/accounts/deactivate"), body, status);
        auto model = services.dataControls();
        model->exportData();
        // The export has to end before the deletion starts; otherwise the events of the two could
        // mix and the ordered list below would not hold.
        QTRY_COMPARE_WITH_TIMEOUT(model->dataExportStatus(), Status::failed, TestSupport::eventWaitMs);
        model->deleteAccount();
        QTRY_COMPARE_WITH_TIMEOUT(model->accountDeletionStatus(), Deletion::failed, TestSupport::eventWaitMs);
        QCOMPARE(
            services.eventNames(),
            (QStringList{"iOS: Account: Data Export Request", "iOS: Account: Data Export Error",
                         "iOS: Account: Account Deletion Request", "iOS: Account: Account Deletion Error"}));
        QCOMPARE(services.logger->lines().filter(QStringLiteral("Unable to export account data")).size(), 1);
        QCOMPARE(services.logger->lines().filter(QStringLiteral("Unable to delete account")).size(), 1);
        QCoreApplication::processEvents();
        // The screen was never marked as shown here, the very case in which a successful deletion
        // signs out at once. That it does not shows that a failed one never gets that far.
        QCOMPARE(services.session->logouts, 0);
    }

    void theSettingsModelKeepsOneDataControlsModel() {
        SettingsServices services;
        auto settings = services.model();
        QVERIFY(settings->dataControlsViewModel());
        QCOMPARE(settings->dataControlsViewModel(), settings->dataControlsViewModel());
        // The settings model is the Qt parent, so it deletes the data controls' model along with
        // itself; a caller only borrows the pointer and must not keep it longer.
        QCOMPARE(settings->dataControlsViewModel()->parent(), settings.get());
    }
};

VANTREL_TEST_CLASS(DataControlsViewModelTest)
#include "DataControlsViewModelTest.moc"
