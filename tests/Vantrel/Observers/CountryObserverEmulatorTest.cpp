// The unsupported-country state against the emulator: what the real client records of each answer,
// through the observer's mapping. Only the public status checks tell the country.
#include "Vantrel/Observers/UnsupportedCountryObserver.h"

#include "API/RequestMaker.h"
#include "API/StatusBodies.h"
#include "API/UserBodies.h"
#include "Emulator/Server.h"
#include "Platform/Config/DeploymentConfig.h"
#include "Support/Await.h"
#include "Support/FakeTokenProvider.h"
#include "Support/TestMain.h"

#include <QNetworkAccessManager>

using TestSupport::awaitTask;
using Vantrel::UnsupportedCountryState;

namespace {

using CountryState = std::optional<UnsupportedCountryState>;

// Each value is read twice: send() picks the client call from it and routeOf() the route that gets
// the fault. The two switches have to agree, or a fault would be set on a route the request never
// reaches.
enum class Request { serverStatus, appSupportStatus, me };

// The request's answer does not matter here, only what the client recorded of it.
QCoro::Task<void> send(std::shared_ptr<API::API> api, Request request) {
    // An exception from the call ends here, so a refused request does not stop the test before the
    // state is read. The client is taken as a shared pointer by value, so the coroutine's frame
    // keeps it alive while it is suspended.
    try {
        switch (request) {
        case Request::serverStatus:
            co_await api->failwhaleCheck(API::ServerStatusRequest{});
            break;
        case Request::appSupportStatus:
            co_await api->sunsetCheck(API::SunsetRequest{});
            break;
        case Request::me:
            co_await api->me();
            break;
        }
    } catch (const std::exception &) {
    }
}

// The route name under which setFault() files the fault. The last case breaks to the final return,
// so the function returns a value on every path without a default label.
QString routeOf(Request request) {
    switch (request) {
    case Request::serverStatus:
        return QStringLiteral("serverStatus");
    case Request::appSupportStatus:
        return QStringLiteral("appSupportStatus");
    case Request::me:
        break;
    }
    return QStringLiteral("me");
}

enum class Answer { asItIs, geoBlocked, otherForbidden, serverError };

// Builds the fault for one answer. For asItIs it stays default-constructed, and stateAfter() does
// not install it at all.
Emulator::Fault faultFor(Answer answer) {
    Emulator::Fault fault;
    switch (answer) {
    case Answer::asItIs:
        break;
    case Answer::geoBlocked:
        // Only the flag is set here; status and body are left as the fault has them by default.
        fault.geoBlocked = true;
        break;
    case Answer::otherForbidden:
        // A 403 with an ordinary body: the tests expect it to leave the state as it was, so the
        // status code alone must not count as a country block.
        fault.status = 403;
        fault.body = QByteArrayLiteral(R"({"detail": "You do not have access to this resource."})");
        break;
    case Answer::serverError:
        fault.status = 500;
        fault.body = QByteArrayLiteral(R"({"detail": "Internal server error"})");
        break;
    }
    return fault;
}

} // namespace

// Lets the test data columns carry these enums in a QVariant. The macro specialises a Qt template,
// so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(Answer)

class CountryObserverEmulatorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Emulator::Server> server_;
    std::shared_ptr<QNetworkAccessManager> manager_;
    std::shared_ptr<API::API> api_;
    std::shared_ptr<Vantrel::UnsupportedCountryObserver> observer_;

    // Sends request, answered as told, and lets the recorded response reach the observer.
    CountryState stateAfter(Request request, Answer answer) {
        // One test may call this several times, so faults of the previous step are removed first;
        // otherwise an asItIs step could still meet one.
        server_->clearFaults();
        if (answer != Answer::asItIs)
            server_->setFault(routeOf(request), faultFor(answer));
        awaitTask(send(api_, request));
        QCoreApplication::processEvents();
        return observer_->state().get();
    }

private slots:
    // Qt Test runs this before every test function and every data row, so each starts with a new
    // server, client and observer. The observer comes last because it is built from the client.
    void init() {
        server_ = std::make_unique<Emulator::Server>();
        manager_ = API::makeNetworkAccessManager();
        auto tokens = std::make_shared<TestSupport::FakeTokenProvider>();
        // The token comes from this very server's sign-in, so the client's requests carry one that
        // the emulator issued.
        tokens->value = server_->signIn().accessToken;
        Platform::DeploymentConfig deployment;
        deployment.backendOrigin = server_->origin();
        api_ = std::make_shared<API::API>(std::make_shared<API::RequestMaker>(manager_),
                                          std::make_shared<API::StreamOpener>(manager_), tokens, std::nullopt,
                                          deployment, QStringLiteral("DEVICE-1"));
        observer_ = Vantrel::makeUnsupportedCountryObserver(*api_);
    }
    // Releases in the reverse order of init(): the observer before the client it was made from,
    // the client before the fixture's share of the network manager, and the server last.
    void cleanup() {
        observer_.reset();
        api_.reset();
        manager_.reset();
        server_.reset();
    }

    void oneAnswerFromNothingKnown_data() {
        QTest::addColumn<Request>("request");
        QTest::addColumn<Answer>("answer");
        // An empty optional means that no answer has told the country yet.
        QTest::addColumn<CountryState>("state");
        QTest::newRow("outage check, 200")
            << Request::serverStatus << Answer::asItIs << CountryState(UnsupportedCountryState::supported);
        QTest::newRow("sunset check, 200") << Request::appSupportStatus << Answer::asItIs
                                           << CountryState(UnsupportedCountryState::supported);
        QTest::newRow("outage check, geo-IP 403") << Request::serverStatus << Answer::geoBlocked
                                                  << CountryState(UnsupportedCountryState::unsupported);
        QTest::newRow("sunset check, geo-IP 403") << Request::appSupportStatus << Answer::geoBlocked
                                                  << CountryState(UnsupportedCountryState::unsupported);
        QTest::newRow("outage check, other 403")
            << Request::serverStatus << Answer::otherForbidden << CountryState();
        QTest::newRow("outage check, 500") << Request::serverStatus << Answer::serverError << CountryState();
        // The same fault as in the geo-IP rows above, but on an ordinary route, so the state stays
        // empty.
        QTest::newRow("ordinary request, geo-IP 403") << Request::me << Answer::geoBlocked << CountryState();
        QTest::newRow("ordinary request, 200") << Request::me << Answer::asItIs << CountryState();
    }
    void oneAnswerFromNothingKnown() {
        QFETCH(Request, request);
        QFETCH(Answer, answer);
        QFETCH(CountryState, state);
        // Rows that expect an empty state would prove nothing if the observer did not start out
        // empty.
        QCOMPARE(observer_->state().get(), CountryState());
        QCOMPARE(stateAfter(request, answer), state);
    }

    // Each step starts from the state the previous one left, so their order matters: unsupported
    // survives a 500, a plain answer to the other check turns it to supported, that survives two
    // kinds of 403, and a geo-block on a status check turns it back.
    void onlyTheStatusChecksChangeAKnownState() {
        QCOMPARE(stateAfter(Request::serverStatus, Answer::geoBlocked),
                 CountryState(UnsupportedCountryState::unsupported));
        QCOMPARE(stateAfter(Request::serverStatus, Answer::serverError),
                 CountryState(UnsupportedCountryState::unsupported));
        QCOMPARE(stateAfter(Request::appSupportStatus, Answer::asItIs),
                 CountryState(UnsupportedCountryState::supported));
        QCOMPARE(stateAfter(Request::me, Answer::geoBlocked),
                 CountryState(UnsupportedCountryState::supported));
        QCOMPARE(stateAfter(Request::serverStatus, Answer::otherForbidden),
                 CountryState(UnsupportedCountryState::supported));
        QCOMPARE(stateAfter(Request::serverStatus, Answer::geoBlocked),
                 CountryState(UnsupportedCountryState::unsupported));
    }
};

VANTREL_TEST_CLASS(CountryObserverEmulatorTest)
#include "CountryObserverEmulatorTest.moc"
