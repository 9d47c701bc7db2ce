// The configurator's view models over the real coordinator and models provider, with the models list
// scripted: which categories show, the account's default model for a new conversation, choosing a
// category's model and its event, the segment and the details' place derived from the model, the
// details of each category, the configurator's lazily made view models and the main screen's cache.
#include "Tarvik/Constants.h"
#include "Vantrel/Configurator/ConfiguratorFixture.h"
#include "Vantrel/UI/Configurator/ConversationConfiguratorViewModel.h"
#include "Vantrel/UI/Main/ConversationRootViewModel.h"

#include <QSignalSpy>

using Vantrel::ConversationConfiguratorViewModel;
using Vantrel::SegmentedModelSelectorViewModel;

namespace {

// A model of that slug with nothing else known of it.
Tarvik::Model modelOfSlug(const QString &slug) {
    // Stands in for slugs missing from the models list, such as the built-in default or `qrm-9`.
    // Its other fields keep their default values.
    Tarvik::Model model;
    model.slug = slug;
    return model;
}

using namespace ConfiguratorTest;

// Reads the parsed `id()`, not the type sent in the JSON. That is why the fixture's `mystery`
// category appears as `unknown` in the expected lists.
QStringList idsOf(const QList<Tarvik::ModelCategory> &categories) {
    QStringList ids;
    for (const auto &category : categories)
        ids << category.id();
    return ids;
}

// Each event as "name model/category", the properties it carries.
QStringList describe(const QList<TarvikTest::TrackedEvent> &events) {
    QStringList lines;
    for (const auto &event : events) {
        // An event may carry no properties at all. It is then treated like an empty map, which
        // leaves the name followed by a single space.
        const QVariantMap properties = event.properties.value_or(QVariantMap{});
        QStringList values;
        // The fixed key order puts the model before the category. A toggle to `qrm-4` reads "iOS:
        // Thread: Toggle Model qrm-4/qrm_4", and an event with only a category has no slash.
        for (const char *key : {"model", "category"}) {
            if (properties.contains(key))
                values << properties.value(key).toString();
        }
        lines << event.name + ' ' + values.join('/');
    }
    return lines;
}

// Adds a scripted models list to the main screen's fixture, along with builders for the two view
// models. Tests choose whether to call `loadModels` before or after building one, which decides
// whether it finds the list ready or has to react to its arrival.
class ConfiguratorFixture : public MainTest::MainFixture {
public:
    ConfiguratorFixture() { offer(allModels, threeCategories); }

    // Changes only what the `/models` route answers. The provider's models change when a test
    // calls `loadModels` afterwards.
    void offer(const QStringList &slugs, const QList<CatalogueCategory> &categories) {
        transport->route(QStringLiteral("/models"), catalogueBody(slugs, categories));
    }

    std::unique_ptr<SegmentedModelSelectorViewModel>
    selector(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator) {
        auto model = std::make_unique<SegmentedModelSelectorViewModel>(
            SegmentedModelSelectorViewModel::Dependencies::resolve(services), coordinator);
        // Lets queued updates arrive before the test reads the view model or starts counting
        // signals and events.
        TarvikTest::drainEvents();
        return model;
    }
    std::unique_ptr<ConversationConfiguratorViewModel>
    configurator(const std::shared_ptr<Tarvik::ConversationCoordinator> &coordinator) {
        auto model = std::make_unique<ConversationConfiguratorViewModel>(
            ConversationConfiguratorViewModel::Dependencies::resolve(services), coordinator);
        TarvikTest::drainEvents();
        return model;
    }

    // Finds the model as the provider parsed it, so `loadModels` must have run for its tools to be
    // present. A slug that is not listed falls back to a bare model, which would not count as
    // taking plug-ins.
    Tarvik::Model model(const QString &slug) const {
        for (const auto &model : modelsProvider->models()) {
            if (model.slug == slug)
                return model;
        }
        return modelOfSlug(slug);
    }
};

// Reads the coordinator's live model state. Several tests also compare
// `conversation().configuration.model`, so that the state and the stored conversation cannot drift
// apart unnoticed.
QString slugOf(const Tarvik::ConversationCoordinator &coordinator) {
    return coordinator.modelState().slug();
}

} // namespace

class ConfiguratorViewModelsTest : public QObject {
    Q_OBJECT

private slots:
    // --- The selector ---

    void onlyCategoriesWhoseDefaultModelIsOfferedShow_data() {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("every default offered") << allModels << QStringList{"qrm_3.5", "qrm_4", "unknown"};
        // The offered slugs are deliberately out of order: the result follows the order of the
        // categories, not of the models. `qrm_4` drops out because its default `qrm-4` is missing.
        QTest::newRow("one default missing")
            << QStringList{"qrm-5", "qrm-3.5"} << QStringList{"qrm_3.5", "unknown"};
        // `qrm-4-plugins` is offered, but no category has it as its default, so nothing shows.
        QTest::newRow("no default offered") << QStringList{"qrm-4-plugins"} << QStringList{};
        QTest::newRow("no models") << QStringList{} << QStringList{};
    }
    void onlyCategoriesWhoseDefaultModelIsOfferedShow() {
        QFETCH(QStringList, offered);
        QFETCH(QStringList, shown);
        ConfiguratorFixture f;
        f.offer(offered, threeCategories);
        // The selector is built before the models load, so its categories must fill in when the
        // list arrives.
        auto selector = f.selector(f.coordinator(conversationOn("qrm-4")));
        f.loadModels();
        QCOMPARE(idsOf(selector->categories()), shown);
        QCOMPARE(selector->categoryList().size(), shown.size());
    }

    void theSelectedModelFollowsTheCoordinator() {
        ConfiguratorFixture f;
        f.loadModels();
        const auto coordinator = f.coordinator(conversationOn("qrm-4"));
        auto selector = f.selector(coordinator);
        QCOMPARE(selector->selectedModel()->slug, QStringLiteral("qrm-4"));

        QSignalSpy changes(selector.get(), &SegmentedModelSelectorViewModel::selectedModelChanged);
        coordinator->select(f.model("qrm-3.5"));
        TarvikTest::drainEvents();
        QCOMPARE(selector->selectedModel()->slug, QStringLiteral("qrm-3.5"));
        // One selection must give exactly one notification, even though the change passes through
        // the coordinator.
        QCOMPARE(changes.size(), 1);

        // A slug the account does not know is no model.
        auto unknown = f.selector(f.coordinator(conversationOn("qrm-9")));
        QVERIFY(!unknown->selectedModel());
    }

    void theAccountsDefaultModelForANewConversation_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("remoteId");
        QTest::addColumn<QString>("selected");
        // The account's default here is the first category's default model, `qrm-3.5`. It replaces
        // the model only while the conversation is still on the built-in default and has no remote
        // id.
        QTest::newRow("still on the built-in default") << builtInDefault << QString() << "qrm-3.5";
        QTest::newRow("a model the user chose") << "qrm-4" << QString() << "qrm-4";
        // A remote id marks the conversation as begun, so it keeps the built-in default although
        // its slug is the one that would otherwise be replaced.
        QTest::newRow("begun on the backend") << builtInDefault << "R-1" << builtInDefault;
    }
    void theAccountsDefaultModelForANewConversation() {
        QFETCH(QString, configured);
        QFETCH(QString, remoteId);
        QFETCH(QString, selected);
        ConfiguratorFixture f;
        const auto coordinator = f.coordinator(conversationOn(configured, remoteId));
        // The selector must exist before `loadModels`, since it is what applies the account's
        // default when the list arrives.
        auto selector = f.selector(coordinator);
        f.loadModels();
        QCOMPARE(slugOf(*coordinator), selected);
        QCOMPARE(coordinator->conversation().configuration.model, selected);
        // Applying the default is not the user's choice, so no event may be recorded for it.
        QVERIFY(f.eventNames().isEmpty());
    }

    void aConversationWithMessagesKeepsItsModel() {
        ConfiguratorFixture f;
        const auto coordinator = f.coordinator(conversationOn(builtInDefault));
        // The scripted exchange gives the conversation messages while its model is still the
        // built-in default. The messages are then what keeps the default from being applied.
        TarvikTest::reply(f, *coordinator, QStringLiteral("Hello"),
                          {TarvikTest::line(QString(), QStringLiteral("A-1"), QStringLiteral("assistant"),
                                            QStringLiteral("Hi"))});
        // Checks the precondition. If the reply had not registered, the last comparison would be
        // testing a new conversation instead.
        QVERIFY(!coordinator->isNewThread());
        auto selector = f.selector(coordinator);
        f.loadModels();
        QCOMPARE(coordinator->conversation().configuration.model, builtInDefault);
    }

    void twoDefaultsWithOneSlugInARowAreHandledOnce() {
        ConfiguratorFixture f;
        const auto coordinator = f.coordinator(conversationOn(builtInDefault));
        auto selector = f.selector(coordinator);
        f.loadModels();
        // The first load applies `qrm-3.5`, which becomes the default that the later reloads are
        // compared with.
        QCOMPARE(slugOf(*coordinator), QStringLiteral("qrm-3.5"));

        // Back on the built-in default, a refetch republishes the same default: nothing happens.
        coordinator->select(modelOfSlug(builtInDefault));
        // The conversation is again new and on the built-in default, so the default would apply
        // once more if it were not recognised as the same `qrm-3.5` as last time.
        f.loadModels();
        QCOMPARE(slugOf(*coordinator), builtInDefault);

        // Another default is handled.
        f.offer(allModels, {threeCategories[1], threeCategories[0]});
        // With the categories swapped, the first one's default is `qrm-4`. That differs from the
        // last handled `qrm-3.5`, so the conversation, still on the built-in default, moves to it.
        f.loadModels();
        QCOMPARE(slugOf(*coordinator), QStringLiteral("qrm-4"));
    }

    void selectingAModel_data() {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("events");
        const QString toggle = QStringLiteral("iOS: Thread: Toggle Model ");
        // The expected event is the name, then the model's slug and the id of the category it is
        // the default of.
        QTest::newRow("another category's model") << "qrm-4"
                                                  << "qrm-4" << QStringList{toggle + "qrm-4/qrm_4"};
        QTest::newRow("the unknown category's model") << "qrm-5"
                                                      << "qrm-5" << QStringList{toggle + "qrm-5/unknown"};
        // No category has this model as its default, so the event reports `unknown`, the same id
        // the unrecognised `mystery` category gets in the row above.
        QTest::newRow("a model of no category")
            << "qrm-4-plugins"
            << "qrm-4-plugins" << QStringList{toggle + "qrm-4-plugins/unknown"};
        QTest::newRow("the current model again") << "qrm-3.5"
                                                 << "qrm-3.5" << QStringList{};
        // The slug cannot be found among the models, so the selection stays on `qrm-3.5` and no
        // event is sent.
        QTest::newRow("a slug no model has") << "qrm-9"
                                             << "qrm-3.5" << QStringList{};
    }
    void selectingAModel() {
        QFETCH(QString, slug);
        QFETCH(QString, selected);
        QFETCH(QStringList, events);
        ConfiguratorFixture f;
        // `select` takes only a slug and looks the model up, so the list has to be loaded before
        // it is called.
        f.loadModels();
        const auto coordinator = f.coordinator(conversationOn("qrm-3.5"));
        auto selector = f.selector(coordinator);
        selector->select(slug);
        TarvikTest::drainEvents();
        QCOMPARE(slugOf(*coordinator), selected);
        QCOMPARE(coordinator->conversation().configuration.model, selected);
        QCOMPARE(describe(*f.events), events);
    }

    void theSegmentFollowsTheSelectedModel() {
        ConfiguratorFixture f;
        f.loadModels();
        const auto coordinator = f.coordinator(conversationOn("qrm-4"));
        auto selector = f.selector(coordinator);
        // A variant holding `nullptr` is how QML's `null` reaches C++, here meaning that no
        // segment is selected yet.
        const QVariant none = QVariant::fromValue(nullptr);

        // On appearing the segment comes from the model, and choosing its model again is silent.
        const QVariantMap segment = selector->categoryForSelectedModel(none).toMap();
        QCOMPARE(segment.value("id").toString(), QStringLiteral("qrm_4"));
        QCOMPARE(segment.value("icon").toString(), QStringLiteral("QRM4Icon"));
        QCOMPARE(segment.value("accentColor").toString(), QStringLiteral("AccentQRM4"));
        // The segment's default is `qrm-4`, the model already in use. A control that sets its
        // segment on appearing therefore causes neither a model change nor an event.
        selector->select(segment.value("defaultModelSlug").toString());
        TarvikTest::drainEvents();
        QCOMPARE(slugOf(*coordinator), QStringLiteral("qrm-4"));
        QVERIFY(f.events->isEmpty());

        // A model no category stands for selects no segment.
        coordinator->select(f.model("qrm-4-plugins"));
        TarvikTest::drainEvents();
        // The model is known but belongs to no category, so the result is null even though a
        // current segment was passed in.
        QVERIFY(selector->categoryForSelectedModel(segment).isNull());

        // An unknown slug keeps the segment shown.
        coordinator->select(modelOfSlug(QStringLiteral("qrm-9")));
        TarvikTest::drainEvents();
        // Here the model itself is unknown, so the segment passed in is returned unchanged. The
        // argument serves as the fallback for this case only, not for a known model without a
        // category.
        QCOMPARE(selector->categoryForSelectedModel(segment).toMap(), segment);
    }

    void theDetailsAnchorUnderTheSelectedSegment_data() {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("selectedIndex"); // -1: none, -2: a segment no longer listed
        QTest::addColumn<QPointF>("anchor");
        // The x value is the middle of the segment as a fraction of the width, (index + 0.5) /
        // count. For the second of three that is 1.5 / 3 = 0.5, and for the first 0.5 / 3 = 1/6.
        QTest::newRow("three, the second") << allModels << 1 << QPointF(0.5, 0.8);
        QTest::newRow("three, the first") << allModels << 0 << QPointF(1.0 / 6, 0.8);
        // Leaving out `qrm-5` removes the third category, so the second of two segments is centred
        // at 1.5 / 2 = 0.75.
        QTest::newRow("two, the second") << QStringList{"qrm-3.5", "qrm-4"} << 1 << QPointF(0.75, 0.8);
        // Without a listed segment the anchor falls back to the centre, so y is 0.5 rather than
        // 0.8.
        QTest::newRow("none selected") << allModels << -1 << QPointF(0.5, 0.5);
        QTest::newRow("a segment no longer listed") << allModels << -2 << QPointF(0.5, 0.5);
    }
    void theDetailsAnchorUnderTheSelectedSegment() {
        QFETCH(QStringList, offered);
        QFETCH(int, selectedIndex);
        QFETCH(QPointF, anchor);
        ConfiguratorFixture f;
        f.offer(offered, threeCategories);
        // The list must be loaded before the segments are read below, because `at` needs an
        // existing index.
        f.loadModels();
        auto selector = f.selector(f.coordinator(conversationOn("qrm-4")));
        QVariant selected = QVariant::fromValue(nullptr);
        if (selectedIndex >= 0)
            selected = selector->categoryList().at(selectedIndex);
        if (selectedIndex == -2) {
            // Only the name changes and the id stays the same. The fallback to the centre shows
            // that a matching id is not enough for a segment to count as listed.
            QVariantMap renamed = selector->categoryList().at(1).toMap();
            renamed.insert("name", "Renamed");
            selected = renamed;
        }
        const QPointF result = selector->popoverAnchor(selected);
        // The fuzzy comparison allows for rounding in values such as 1/6. It compares relative to
        // size and so suits nonzero numbers, which all the expected coordinates are.
        QVERIFY2(qFuzzyCompare(result.x(), anchor.x()) && qFuzzyCompare(result.y(), anchor.y()),
                 qPrintable(QStringLiteral("%1, %2").arg(result.x()).arg(result.y())));
    }

    void theDetailsSizeByWidth() {
        QCOMPARE(SegmentedModelSelectorViewModel::popoverSize(true), QSizeF(400, 600));
        // An empty size has no positive width or height, so this case sets no fixed dimensions for
        // the details.
        QVERIFY(SegmentedModelSelectorViewModel::popoverSize(false).isEmpty());
    }

    void theDetailsOfEachCategory_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("rows"); // "symbol title: subtitle"
        QTest::addColumn<QString>("category");
        QTest::newRow("qrm_3.5") << "qrm_3.5"
                                 << "QRM35Icon"
                                 << "QRM-3.5"
                                 << "Our fastest model, great for everyday tasks."
                                 << QStringList{"hare.fill Built for speed: QRM-3.5 replies rapidly, giving "
                                                "you answers without a wait.",
                                                "chart.bar.fill Near-unlimited use: Usage caps aren\u2019t "
                                                "frequently applied to QRM-3.5."}
                                 << "qrm_3.5";
        QTest::newRow("qrm_4")
            << "qrm_4"
            << "QRM4Icon"
            << "QRM-4"
            << "Our most powerful model, capable of advanced reasoning and creativity."
            << QStringList{"sparkle Built for quality: QRM-4 excels at a diverse range of personal and work "
                           "tasks.",
                           "clock.arrow.2.circlepath Limited use: Usage caps for QRM-4 are reset regularly."}
            << "qrm_4";
        // The `unknown` category has no icon and no feature rows, only the error text.
        QTest::newRow("unknown") << "unknown"
                                 << ""
                                 << "Error"
                                 << "Something went wrong, try again later." << QStringList{} << "unknown";
        // An id outside the known set is treated as `unknown` in both places: the details shown
        // and the category reported in the event.
        QTest::newRow("an id the app does not know")
            << "qrm_7"
            << ""
            << "Error"
            << "Something went wrong, try again later." << QStringList{} << "unknown";
    }
    void theDetailsOfEachCategory() {
        QFETCH(QString, id);
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, rows);
        QFETCH(QString, category);
        const QVariantMap details = SegmentedModelSelectorViewModel::details(id);
        QCOMPARE(details.value("icon").toString(), icon);
        // Compares two booleans: an accent colour must be present exactly when an icon is. The
        // colour's name is not checked here.
        QCOMPARE(details.value("accentColor").toString().isEmpty(), icon.isEmpty());
        QCOMPARE(details.value("title").toString(), title);
        QCOMPARE(details.value("subtitle").toString(), subtitle);
        QStringList shown;
        for (const QVariant &row : details.value("features").toList()) {
            const QVariantMap map = row.toMap();
            // Joins each feature into one string, so a single list comparison covers the symbols,
            // the texts and their order.
            shown << map.value("symbol").toString() + ' ' + map.value("title").toString() + ": " +
                         map.value("subtitle").toString();
        }
        QCOMPARE(shown, rows);

        // Each appearance is told, with the category.
        ConfiguratorFixture f;
        // The models are never loaded in this test, so reporting the details must work from the id
        // alone.
        auto selector = f.selector(f.coordinator(conversationOn("qrm-4")));
        selector->detailsShown(id);
        // The second call with the same id must be recorded too, so repeated appearances are not
        // merged into one.
        selector->detailsShown(id);
        const QString event = "iOS: Navigation: Model Info " + category;
        QCOMPARE(describe(*f.events), (QStringList{event, event}));
    }

    // --- The configurator ---

    void theConfiguratorMakesItsViewModelsOnFirstRead() {
        ConfiguratorFixture f;
        const auto coordinator = f.coordinator(conversationOn("qrm-4"));
        auto configurator = f.configurator(coordinator);
        // Looks for the view models among the configurator's QObject children. This must come
        // before the getters are called, since the first read creates them.
        QVERIFY(configurator->findChildren<SegmentedModelSelectorViewModel *>().isEmpty());
        QVERIFY(configurator->findChildren<Vantrel::PluginSelectionViewModel *>().isEmpty());

        auto *selector = configurator->segmentedModelSelectorViewModel();
        auto *plugins = configurator->pluginSelectionViewModel();
        QVERIFY(selector && plugins);
        // A second read must return the same object. A new one each time would leave the interface
        // bound to a different instance from the one read here.
        QCOMPARE(configurator->segmentedModelSelectorViewModel(), selector);
        QCOMPARE(configurator->pluginSelectionViewModel(), plugins);

        // A configurator for another conversation must not share these view models, as each
        // follows its own coordinator.
        auto other = f.configurator(f.coordinator(conversationOn("qrm-3.5")));
        QVERIFY(other->segmentedModelSelectorViewModel() != selector);
        QVERIFY(other->pluginSelectionViewModel() != plugins);
    }

    void theSamePluginTypesTwiceInARowChangeOnce() {
        ConfiguratorFixture f;
        const auto coordinator = f.coordinator(conversationOn("qrm-4-plugins"));
        auto configurator = f.configurator(coordinator);
        QSignalSpy changes(configurator.get(), &ConversationConfiguratorViewModel::pluginTypesChanged);
        Tarvik::Plugin plugin;
        plugin.id = QStringLiteral("P-1");
        const QList<Tarvik::Plugin> plugins{plugin};
        // Both selections are made before events are drained, and the second equals the first. The
        // change signal must still fire once, with a single plug-in listed.
        coordinator->select(plugins);
        coordinator->select(plugins);
        TarvikTest::drainEvents();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(configurator->pluginTypes().size(), 1);
        QCOMPARE(configurator->pluginTypes().first().id(), QStringLiteral("P-1"));
    }

    void thePluginsButtonFollowsTheModel() {
        ConfiguratorFixture f;
        f.loadModels();
        const auto coordinator = f.coordinator(conversationOn("qrm-4"));
        auto configurator = f.configurator(coordinator);
        QVERIFY(!configurator->supportsPlugins());
        // The model comes from the loaded list because its tools decide the answer. The fixture
        // gives `enabled_tools` only to slugs ending in "-plugins".
        coordinator->select(f.model("qrm-4-plugins"));
        TarvikTest::drainEvents();
        QVERIFY(configurator->supportsPlugins());
        // Switching back must withdraw the support again, so the value has to follow the model in
        // both directions.
        coordinator->select(f.model("qrm-3.5"));
        TarvikTest::drainEvents();
        QVERIFY(!configurator->supportsPlugins());
    }

    void theMainScreenKeepsOneConfiguratorPerConversation() {
        ConfiguratorFixture f;
        Vantrel::ConversationRootViewModel root(f.rootDependencies());
        f.loadModels();
        QSignalSpy changes(&root,
                           &Vantrel::ConversationRootViewModel::conversationConfiguratorViewModelChanged);
        auto *first = root.conversationConfiguratorViewModel();
        QVERIFY(first);
        // The configurator must work on the very coordinator the main screen uses, or choices made
        // in it would not reach the conversation shown.
        QCOMPARE(first->conversationCoordinator(), root.conversationCoordinator());
        auto *selector = first->segmentedModelSelectorViewModel();
        QCOMPARE(root.conversationConfiguratorViewModel(), first);

        // Another coordinator of the same conversation keeps it.
        f.context->setCurrentCoordinator(f.coordinator(root.conversationCoordinator()->conversation()));
        TarvikTest::drainEvents();
        // The cache goes by conversation, not by coordinator object: a different coordinator for
        // the same conversation keeps the configurator and whatever state it holds.
        QCOMPARE(root.conversationConfiguratorViewModel(), first);

        f.context->setCurrentCoordinator(f.provider->coordinator(conversationOn("qrm-4")));
        TarvikTest::drainEvents();
        // Requires at least one notification without fixing the number, so extra signals during
        // the switch do not fail the test.
        QVERIFY(changes.size() >= 1);
        auto *second = root.conversationConfiguratorViewModel();
        // From here `first` and `selector` are only compared as addresses and never read through,
        // so the test does not depend on the old configurator still existing.
        QVERIFY(second != first);
        // The id is "C-" plus the slug, as `conversationOn` builds it, which proves that the new
        // configurator belongs to the conversation switched to.
        QCOMPARE(second->conversationCoordinator()->conversation().id, QStringLiteral("C-qrm-4"));
        QVERIFY(second->segmentedModelSelectorViewModel() != selector);
    }
};

VANTREL_TEST_CLASS(ConfiguratorViewModelsTest)
#include "ConfiguratorViewModelsTest.moc"
