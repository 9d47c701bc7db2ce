// The account's models as the app sees them (tags, tools, ratings, categories), the default-model
// rule, and the provider's fetching: one request for overlapping callers, nothing published on a
// failure, a fresh request while no models are loaded.
#include "Tarvik/ModelsProvider.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QCoreApplication>
#include <QTest>
#include <QUrlQuery>

using namespace Tarvik;
using TestSupport::awaitTask;

namespace {

// Checks how wire models turn into the app's models, how the default is picked from models and
// categories, and how the provider fetches and publishes them. The conversion and default-model
// tests work on hand-built values and send nothing. The provider tests queue one scripted answer
// per expected request before calling, then compare the provider's lists with the number of
// requests the transport recorded. The client and provider are made anew for each test, so request
// counts start at zero.
API::ModelsResponse::Model wireModel(QString slug) {
    API::ModelsResponse::Model model;
    model.slug = std::move(slug);
    model.title = QStringLiteral("Title");
    model.description = QStringLiteral("Description");
    return model;
}

// The type and name match the category in twoModels, so category("b") equals what the provider
// parses from that answer.
ModelCategory category(QString defaultSlug) {
    return ModelCategory{ModelCategory::CategoryType::qrm4, QStringLiteral("QRM-4"), std::move(defaultSlug)};
}

QList<Model> modelsNamed(const QStringList &slugs) {
    QList<Model> models;
    for (const QString &slug : slugs)
        models.append(Model::from(wireModel(slug)));
    return models;
}

// Two models; the only category names the second as its default.
const QByteArray twoModels =
    "{\"models\": ["
    "{\"slug\": \"a\", \"max_tokens\": 1, \"title\": \"A\", \"description\": \"\", \"tags\": []},"
    "{\"slug\": \"b\", \"max_tokens\": 1, \"title\": \"B\", \"description\": \"\", \"tags\": [],"
    " \"enabled_tools\": [\"tools3\"]}],"
    " \"categories\": [{\"category\": \"qrm_4\", \"human_category_name\": \"QRM-4\","
    " \"default_model\": \"b\"}]}";

// Delivers calls already posted to this thread without blocking. Several rounds are run so that a
// call posted while another is being delivered gets its turn too.
void deliverQueuedCallsToProvider() {
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents();
}

} // namespace

class ModelsProviderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TarvikTest::ScriptedClient> client_;
    // Declared after client_, so it is destroyed first if cleanup has not already done so.
    std::unique_ptr<ModelsProvider> provider_;

private slots:
    void init() {
        client_ = std::make_unique<TarvikTest::ScriptedClient>();
        provider_ = std::make_unique<ModelsProvider>(client_->api);
    }
    // The provider goes before the client whose API it was built on. A test may have dropped the
    // provider itself; resetting it again does nothing.
    void cleanup() {
        provider_.reset();
        client_.reset();
    }

    void unknownTagsAndToolsAreDroppedInOrder() {
        auto wire = wireModel(QStringLiteral("a"));
        // "beta" and, below, "browser" have no counterpart in the app's enums. They vanish without
        // failing the conversion, and the known values keep their wire order.
        wire.tags = {"confidential", "beta", "alpha"};
        wire.enabledTools = QList<QString>{"browser", "tools3"};
        const Model model = Model::from(wire);
        QCOMPARE(model.tags, (QList<Model::Tag>{Model::Tag::confidential, Model::Tag::alpha}));
        QCOMPARE(model.enabledTools, QList<Model::Tool>{Model::Tool::tools3});
        QVERIFY(model.supportsPlugins());
        // This model leaves enabledTools unset, which counts as having no plug-in support.
        QVERIFY(!Model::from(wireModel(QStringLiteral("b"))).supportsPlugins());
    }

    void propertiesNeedAllThreeRatings_data() {
        using Ratings = std::optional<QList<qint64>>;
        QTest::addColumn<Ratings>("conciseness");
        QTest::addColumn<Ratings>("speed");
        QTest::addColumn<std::optional<Model::Properties>>("properties");
        // Each rating is the first number of its list: {3, 9} gives 3, the fixed {2, 5} of the
        // test body gives 2 and {1} gives 1.
        QTest::newRow("first numbers") << Ratings(QList<qint64>{3, 9}) << Ratings(QList<qint64>{1})
                                       << std::optional<Model::Properties>(Model::Properties{3, 2, 1});
        // A list that is present but empty has no first number, and one lacking rating discards
        // all three instead of leaving a partial value.
        QTest::newRow("an empty list")
            << Ratings(QList<qint64>{3}) << Ratings(QList<qint64>{}) << std::optional<Model::Properties>();
        QTest::newRow("a missing list")
            << Ratings() << Ratings(QList<qint64>{1}) << std::optional<Model::Properties>();
    }
    void propertiesNeedAllThreeRatings() {
        QFETCH(std::optional<QList<qint64>>, conciseness);
        QFETCH(std::optional<QList<qint64>>, speed);
        QFETCH(std::optional<Model::Properties>, properties);
        auto wire = wireModel(QStringLiteral("a"));
        wire.qualitativeProperties =
            API::ModelsResponse::Model::Properties{conciseness, QList<qint64>{2, 5}, speed};
        QCOMPARE(Model::from(wire).properties, properties);
        // Here the whole group is unset, not just one of its lists.
        QCOMPARE(Model::from(wireModel(QStringLiteral("a"))).properties, std::nullopt);
    }

    void onlyTheFirstCategoryNamesTheDefault_data() {
        QTest::addColumn<QList<ModelCategory>>("categories");
        QTest::addColumn<std::optional<QString>>("slug");
        QTest::newRow("no category: the first model")
            << QList<ModelCategory>{} << std::optional<QString>("a");
        QTest::newRow("the first category's default")
            << QList<ModelCategory>{category("b")} << std::optional<QString>("b");
        // "x" matches neither model, so the choice falls back to the first model, "a"; the second
        // category is not consulted although its "b" would match.
        QTest::newRow("an unknown first default, a known later one")
            << QList<ModelCategory>{category("x"), category("b")} << std::optional<QString>("a");
    }
    void onlyTheFirstCategoryNamesTheDefault() {
        QFETCH(QList<ModelCategory>, categories);
        QFETCH(std::optional<QString>, slug);
        const auto chosen = defaultModel(modelsNamed({"a", "b"}), categories);
        // Comparing optional slugs lets a missing default show up as a failed comparison instead
        // of a dereference of nothing.
        QCOMPARE(chosen ? std::optional<QString>(chosen->slug) : std::nullopt, slug);
        // Without models there is no default, whatever the categories name.
        QCOMPARE(defaultModel({}, categories), std::nullopt);
    }

    void overlappingFetchesSendOneRequestAndPublishTheLists() {
        // One answer for two calls: the second has to join the first one's request.
        client_->transport->answer(200, twoModels);
        QList<QList<Model>> published;
        auto subscription = provider_->modelsPublisher().subscribe(
            this, [&](const QList<Model> &models) { published.append(models); });
        // The first caller's false decides the shared request. The second passes true while that
        // request is under way, and its argument does not reach the backend.
        auto first = provider_->fetchModels(false);
        auto second = provider_->fetchModels(true);
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        // The count of published lists is compared below, so deliveries still in the queue have to
        // run first.
        deliverQueuedCallsToProvider();
        QCOMPARE(client_->transport->requests.size(), 1);
        // The starter's setting: history off asks for the models allowed without history and training.
        QCOMPARE(
            QUrlQuery(client_->transport->requests[0].url).queryItemValue("history_and_training_disabled"),
            QStringLiteral("true"));
        QCOMPARE(provider_->models().size(), 2);
        QCOMPARE(provider_->categories(), QList<ModelCategory>{category("b")});
        QCOMPARE(provider_->defaultModel()->slug, QStringLiteral("b"));
        // The initial empty list, then one assignment per caller.
        QCOMPARE(published.size(), 3);
        QCOMPARE(published.last(), provider_->models());
    }

    // A provider dropped at logout while a caller waits for its models: the caller still gets them.
    void aCallerOutlivesItsProvider() {
        client_->transport->answer(200, twoModels);
        // The task is started but not awaited when the provider goes, so what it needs to finish
        // must not depend on the provider staying alive.
        auto waiting = provider_->requireDefaultModel(true);
        provider_.reset();
        QCOMPARE(awaitTask(std::move(waiting)).slug, QStringLiteral("b"));
    }

    void aFailureKeepsThePublishedValues() {
        client_->transport->answer(200, twoModels);
        awaitTask(provider_->fetchModels(true));
        client_->transport->answer(500, R"({"detail": "down"})");
        // The error reaches the caller, and the two models and default "b" from the first fetch
        // stay in place.
        QVERIFY_THROWS_EXCEPTION(API::APIError, awaitTask(provider_->fetchModels(true)));
        QCOMPARE(provider_->models().size(), 2);
        QCOMPARE(provider_->defaultModel()->slug, QStringLiteral("b"));
    }

    void theDefaultModelIsFetchedOnlyWhileNoneAreLoaded() {
        // Two answers for two calls: an empty list does not count as loaded, so the second call
        // asks the backend again.
        client_->transport->answer(200, R"({"models": []})");
        client_->transport->answer(200, R"({"models": []})");
        for (int call = 0; call < 2; ++call) {
            try {
                awaitTask(provider_->requireDefaultModel(true));
                QFAIL("a default model without models");
            } catch (const ModelsProviderError &error) {
                QCOMPARE(error.kind(), ModelsProviderError::Kind::noModelsAvailable);
            }
        }
        QCOMPARE(client_->transport->requests.size(), 2);
        QCOMPARE(provider_->defaultModel(), std::nullopt);

        // The third request brings models, and the call after it is answered from them: four calls
        // in all, three requests.
        client_->transport->answer(200, twoModels);
        QCOMPARE(awaitTask(provider_->requireDefaultModel(true)).slug, QStringLiteral("b"));
        QCOMPARE(awaitTask(provider_->requireDefaultModel(true)).slug, QStringLiteral("b"));
        QCOMPARE(client_->transport->requests.size(), 3);
    }
};

VANTREL_TEST_CLASS(ModelsProviderTest)
#include "ModelsProviderTest.moc"
