// The model query over the intent service (always fetched, fetched order, each model once, exact
// slugs, failures passed on), the message query, and how the system shows the entities.
#include "VantrelApp/Intents/IntentEntities.h"
#include "Vantrel/Intents/IntentFixture.h"

#include <QTest>

using IntentTest::IntentFixture;
using VantrelApp::ModelEntity;

// Lets the "expected" column of the data table below carry a list of models.
Q_DECLARE_METATYPE(QList<ModelEntity>)

namespace {

// Quick and Deep, in that order (the fixture's models list).
const ModelEntity quick{QStringLiteral("qrm-3.5"), QStringLiteral("Quick")};
const ModelEntity deep{QStringLiteral("qrm-4"), QStringLiteral("Deep")};

// Counts the recorded requests whose path ends in "/models". The path excludes the query string,
// so parameters on the address do not change the count, and requests to other endpoints add
// nothing.
qsizetype modelFetches(const TestSupport::FakeRequestMaker &transport) {
    qsizetype count = 0;
    for (const API::Request &request : transport.requests)
        count += request.url.path().endsWith(QStringLiteral("/models")) ? 1 : 0;
    return count;
}

} // namespace

class IntentEntitiesTest : public QObject {
    Q_OBJECT

private slots:
    void entitiesForIdentifiers_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<ModelEntity>>("expected");
        QTest::newRow("none") << QStringList{} << QList<ModelEntity>{};
        // The result is the fetched list narrowed to the slugs asked for, not one lookup for each
        // identifier, so "qrm-4" named twice still gives Deep once.
        QTest::newRow("the same slug twice") << QStringList{"qrm-4", "qrm-4"} << QList<ModelEntity>{deep};
        // Asking for Deep before Quick gives Quick before Deep, because the order comes from the
        // fetched list.
        QTest::newRow("in reverse order")
            << QStringList{"qrm-4", "qrm-3.5"} << QList<ModelEntity>{quick, deep};
        QTest::newRow("another letter case") << QStringList{"QRM-4"} << QList<ModelEntity>{};
        // A slug that matches no model is left out without failing the call: "qrm-9" vanishes and
        // Quick is still returned.
        QTest::newRow("an unknown slug among known")
            << QStringList{"qrm-9", "qrm-3.5"} << QList<ModelEntity>{quick};
    }

    // Every call fetches, also for no identifiers.
    void entitiesForIdentifiers() {
        QFETCH(QStringList, ids);
        QFETCH(QList<ModelEntity>, expected);
        IntentFixture f;
        const VantrelApp::ModelQuery query(f.service);
        // A failed call leaves first without a value, which is not equal to an empty list, so the
        // rows that expect no models cannot pass on an error.
        QCOMPARE(f.drive(query.entities(ids)).first, expected);
        QCOMPARE(f.drive(query.entities(ids)).first, expected);
        // Two calls on one query must make two requests; an answer kept from the first call would
        // leave the count at 1.
        QCOMPARE(modelFetches(*f.transport), 2);
    }

    void suggestionsAreEveryChoice() {
        IntentFixture f;
        const VantrelApp::ModelQuery query(f.service);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(f.drive(query.suggestedEntities()).first, (QList<ModelEntity>{quick, deep}));
    }

    // The service's error passes unchanged; the query adds no log line or event of its own.
    void failuresPassOn() {
        IntentFixture f;
        f.signOut();
        const VantrelApp::ModelQuery query(f.service);
        // Both calls are driven to their end while the list is built, before the loop body first
        // runs, so both errors are already held when the first is examined.
        for (auto [value, error] :
             {f.drive(query.entities({QStringLiteral("qrm-4")})), f.drive(query.suggestedEntities())}) {
            QVERIFY(!value);
            try {
                // The error comes as an exception pointer, and rethrowing it is the way to reach
                // its type and kind. An exception of another type is not caught here and does not
                // pass.
                std::rethrow_exception(error);
            } catch (const Vantrel::IntentsError &e) {
                QVERIFY(e.kind() == Vantrel::IntentsError::Kind::notLoggedIn);
            }
        }
        // Two failed calls leave exactly two events, one each; an event added by the query itself
        // would make the list longer.
        QCOMPARE(f.intentEvents(), (QStringList{"Intent Error", "Intent Error"}));
    }

    void messagesResolveToNothing() {
        IntentFixture f;
        // A question and its reply are put into the current conversation first, so the empty
        // result below is not due to a conversation without messages.
        TarvikTest::reply(f, *f.context->currentCoordinator(), QStringLiteral("Hello"),
                          {IntentTest::assistantLine(QStringLiteral("Hi"))});
        const VantrelApp::MessageQuery query;
        // The arrow reads the value inside first, so this line relies on the call having
        // succeeded: the expected outcome is an empty list, not an error.
        QVERIFY(
            f.drive(query.entities({QStringLiteral("A-Hi"), QStringLiteral("nothing")})).first->isEmpty());
    }

    void shownByNameAndContent() {
        QCOMPARE(deep.displayTitle(), QStringLiteral("Deep"));
        QCOMPARE(deep.id(), QStringLiteral("qrm-4"));
        // The identifier and the content differ, so the checks tell which of them is shown as the
        // title.
        const VantrelApp::MessageEntity message{std::nullopt, QStringLiteral("M-1"),
                                                QStringLiteral("Some text")};
        QCOMPARE(message.displayTitle(), QStringLiteral("Some text"));
        QCOMPARE(message.id(), QStringLiteral("M-1"));
        QCOMPARE(ModelEntity::typeName, QStringLiteral("Model"));
        QCOMPARE(VantrelApp::MessageEntity::typeName, QStringLiteral("Message"));
    }
};

VANTREL_TEST_CLASS(IntentEntitiesTest)
#include "IntentEntitiesTest.moc"
