// The account's models from the emulated backend through the container's provider and the real
// client.
#include "API/EmulatorClient.h"
#include "Support/TestMain.h"
#include "Tarvik/DomainServices.h"

#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

// Runs the provider from the container's registration against a started emulator, so the
// registration, the client and the parsing are exercised together. The container's API is
// overridden with the emulator's client before the provider is resolved.
class ModelsProviderEmulatorTest : public QObject {
    Q_OBJECT

    APITestSupport::EmulatorClient emulator_;

private slots:
    void init() { emulator_.start(); }
    void cleanup() { emulator_.stop(); }

    void theFirstCategoryNamesTheDefaultModel() {
        Platform::Container container;
        container.override(API::apiKey, std::shared_ptr<API::API>(emulator_.client()));
        registerDomainServices(container);
        const auto provider = container.resolve(modelsProviderKey);
        const Model model = awaitTask(provider->requireDefaultModel(true));
        QCOMPARE(model.slug, provider->categories().first().defaultModelSlug);
        QCOMPARE(provider->categories().first().id(), QStringLiteral("qrm_3.5"));
        QVERIFY(provider->models().contains(model));
        QCOMPARE(provider->defaultModel(), std::optional<Model>(model));
        // The one request came from requireDefaultModel; the reads of models, categories and
        // default after it use what that fetch stored.
        QCOMPARE(emulator_.server->requests(QStringLiteral("models")).size(), 1);

        // After a session reset the container builds another provider instead of handing out the
        // old session's one.
        container.resetScope(Platform::Scope::Session);
        QVERIFY(container.resolve(modelsProviderKey) != provider);
    }
};

VANTREL_TEST_CLASS(ModelsProviderEmulatorTest)
#include "ModelsProviderEmulatorTest.moc"
