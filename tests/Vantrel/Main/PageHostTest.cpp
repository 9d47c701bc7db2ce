// The page host over the real repository and models provider: three independent refreshes when it
// comes on screen (a failure of one logged, the others unharmed), the models again when the app
// becomes active at most once a minute, the history setting carried to the models request, and one
// main-screen view model for its life.
#include "MainFixture.h"
#include "Support/Await.h"
#include "Support/FakeUserProvider.h"
#include "Vantrel/UI/Main/PageHostViewModel.h"

using namespace MainTest;
using TarvikTest::drainEvents;

namespace {

struct HostFixture : MainFixture {
    std::shared_ptr<TestSupport::FakeUserProvider> users = std::make_shared<TestSupport::FakeUserProvider>();

    Vantrel::PageHostViewModel::Dependencies hostDependencies() {
        services.override(Tarvik::userProviderKey, users);
        return Vantrel::PageHostViewModel::Dependencies::resolve(services);
    }
    qsizetype requestsTo(const QString &path) const { return transport->requestsTo(path).size(); }
    qsizetype logged(const QString &line) const { return logger->lines().count(line); }
};

const QString userFailure = QStringLiteral("error: Unable to refresh current user");
const QString modelsFailure = QStringLiteral("error: Unable to fetch the list of available models");

} // namespace

class PageHostTest : public QObject {
    Q_OBJECT

private slots:
    void refreshesOnShowAndFetchesModelsOnActivation() {
        HostFixture f;
        f.users->failure = std::make_exception_ptr(std::runtime_error("user refused"));
        f.settings->setHistoryEnabled(false);
        Vantrel::PageHostViewModel host(f.hostDependencies());
        QCOMPARE(host.conversationRootViewModel(), host.conversationRootViewModel());
        drainEvents();
        f.logger->clear();
        f.transport->requests.clear();
        host.appeared();
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(QStringLiteral("/models")), 1, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.users->refreshes, 1, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(QStringLiteral("/conversations")), 1,
                                  TestSupport::eventWaitMs);
        drainEvents();
        QVERIFY(f.transport->requestsTo(QStringLiteral("/models"))
                    .first()
                    .url.query()
                    .contains(QStringLiteral("history_and_training_disabled=true")));
        // The user's failure is logged once and harms neither the list nor the models.
        QCOMPARE(f.logged(userFailure), 1);
        QCOMPARE(f.modelsProvider->models().size(), 1);
        QCOMPARE(f.logged(modelsFailure), 0);

        // Activations within a minute of the last fetch ask for nothing; later ones for the models
        // alone.
        f.sharedClock->advance(std::chrono::seconds(59));
        host.becameActive();
        drainEvents();
        QCOMPARE(f.requestsTo(QStringLiteral("/models")), 1);
        f.sharedClock->advance(std::chrono::seconds(1));
        host.becameActive();
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(QStringLiteral("/models")), 2, TestSupport::eventWaitMs);
        drainEvents();
        QCOMPARE(f.users->refreshes, 1);
        QCOMPARE(f.requestsTo(QStringLiteral("/conversations")), 1);
    }

    void aFailedModelsFetchIsLoggedOnce() {
        HostFixture f;
        f.transport->route(QStringLiteral("/models"), QByteArray("{}"), 500);
        Vantrel::PageHostViewModel host(f.hostDependencies());
        f.logger->clear();
        host.appeared();
        QTRY_COMPARE_WITH_TIMEOUT(f.logged(modelsFailure), 1, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.users->refreshes, 1, TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsTo(QStringLiteral("/conversations")), 1,
                                  TestSupport::eventWaitMs);
        drainEvents();
        QCOMPARE(f.logged(modelsFailure), 1);
        QCOMPARE(f.logged(userFailure), 0);
    }
};

VANTREL_TEST_CLASS(PageHostTest)
#include "PageHostTest.moc"
