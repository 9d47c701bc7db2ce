// The flag override screen's model over the real flag managers: its rows in the keys' order, the
// values without overrides, a toggle that always stores an override, Reset with one analytics event
// per key, and overrides across a restart and a sign-out.
#include "Vantrel/UI/Debug/FeatureFlagViewModel.h"
#include "DebugFixture.h"
#include "Support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

using DebugTest::DebugServices;
using DebugTest::FlagEvent;
using Vantrel::FeatureFlagModel;
using Vantrel::FeatureFlagViewModel;

namespace {

// The order counts: the rows are compared with this list in sequence, and the reset test walks it,
// then the remote one, to build its expected events.
const QStringList localFlagKeys{"typingHapticsLevel1", "forceDisclosures", "bannerVeliskUI",
                                "powerStateTrackingBanners"};
// Sixteen keys, which with the four local ones make the 20 events that a reset has to send. Adding
// a key changes that total, and inserting one before the tenth also moves the entry read with
// at(9).
const QStringList remoteFlagKeys{"analyticsKillswitch",
                                 "veliskKillswitch",
                                 "tools3",
                                 "promptSuggestions",
                                 "disableModelPicker",
                                 "enableHeavyTrafficLogSampling",
                                 "enableShareAsImage",
                                 "disableConversationPruning",
                                 "disableVeliskLanguageSelection",
                                 "disableLoginPrePackageFetch",
                                 "disableRTLDetection",
                                 "disableKeyboardRTLDetection",
                                 "disableConversationCoordinatorReuse",
                                 "disableStreamingNetworkErrorFix",
                                 "disableAsyncHapticEngine",
                                 "disableMessageInsetIncrease"};

// Resolves the dependencies from the container at each call, so a second screen in the same test
// is built like the first and shares nothing with it but the services.
std::unique_ptr<FeatureFlagViewModel> flagScreen(DebugServices &s) {
    return std::make_unique<FeatureFlagViewModel>(FeatureFlagViewModel::Dependencies::resolve(s.container));
}

QStringList flagIds(const QList<FeatureFlagModel> &rows) {
    QStringList ids;
    for (const FeatureFlagModel &row : rows)
        ids << row.id;
    return ids;
}

// The rows of both sections whose value is on, and those with an override.
QStringList enabledFlags(const FeatureFlagViewModel &model) {
    QStringList on;
    // Local rows come first, then remote ones, each in its row order, so the expected lists have
    // to be written in that order. The loop runs over pointers, which avoids copying the two
    // lists.
    for (const auto *rows : {&model.localFlagModels(), &model.remoteFlagModels()})
        for (const FeatureFlagModel &row : *rows)
            if (model.isEnabled(row))
                on << row.id;
    return on;
}
QStringList overriddenFlags(const FeatureFlagViewModel &model) {
    QStringList names;
    for (const auto *rows : {&model.localFlagModels(), &model.remoteFlagModels()})
        for (const FeatureFlagModel &row : *rows)
            if (row.hasLocalOverride)
                names << row.id;
    return names;
}

// The id has to be among the rows, since the search result is dereferenced as it is. The reference
// points into the list passed in, so the tests look the row up again for each toggle instead of
// keeping it across a rebuild.
const FeatureFlagModel &flagRow(const QList<FeatureFlagModel> &rows, const QString &id) {
    return *std::find_if(rows.begin(), rows.end(), [&](const FeatureFlagModel &r) { return r.id == id; });
}

} // namespace

class FeatureFlagViewModelTest : public QObject {
    Q_OBJECT

private slots:
    // Without overrides: the local defaults, and each remote key as its source holds it.
    void rowsListEveryKeyWithTheSourcesValue() {
        DebugServices s;
        // The account names the feature in snake case, and the row it turns on is
        // promptSuggestions. The reload is awaited before the screen is built, so the rows are
        // made from the new values.
        s.accountFeatures->features = {QStringLiteral("prompt_suggestions")};
        TestSupport::awaitTask(s.remoteFlags->forceReloadAllFlags());
        auto model = flagScreen(s);
        QCOMPARE(flagIds(model->localFlagModels()), localFlagKeys);
        QCOMPARE(flagIds(model->remoteFlagModels()), remoteFlagKeys);
        // A row's key is a variant of key types, so a row in the remote section has to hold the
        // remote alternative.
        QVERIFY(
            std::holds_alternative<Flagpole::RemoteFeatureFlagKey>(model->remoteFlagModels().first().key));
        // The first is on by its local default, the second through the account's feature; the
        // other 18 are off.
        QCOMPARE(enabledFlags(*model), (QStringList{"typingHapticsLevel1", "promptSuggestions"}));
        QCOMPARE(overriddenFlags(*model), QStringList());
        QCOMPARE(model->localFlags().size(), 4);
        // The index counts from zero, so 9 is the tenth remote key. This form of the rows is a
        // list of variant maps, hence the lookup by field name.
        QCOMPARE(model->remoteFlags().at(9).toMap().value("id").toString(),
                 QStringLiteral("disableLoginPrePackageFetch"));
    }

    // A toggle stores an override of its value, even the source's own, and the name turns semibold.
    void aToggleAlwaysStoresAnOverride() {
        DebugServices s;
        auto model = flagScreen(s);
        // Attached before the first toggle, so it counts one rebuild for each of the three calls
        // below.
        QSignalSpy rebuilt(model.get(), &FeatureFlagViewModel::flagsChanged);
        // This flag is already on by default, so the call changes no value. It still has to appear
        // among the overrides afterwards.
        model->setEnabled(true, flagRow(model->localFlagModels(), "typingHapticsLevel1"));
        // The flag is off at its source, so this stores an override equal to the source's value.
        // The next call replaces it with true, and the flag is listed once, not twice.
        model->setEnabled(false, flagRow(model->remoteFlagModels(), "tools3"));
        model->setEnabled(true, flagRow(model->remoteFlagModels(), "tools3"));
        QCOMPARE(rebuilt.size(), 3);
        QCOMPARE(overriddenFlags(*model), (QStringList{"typingHapticsLevel1", "tools3"}));
        QCOMPARE(enabledFlags(*model), (QStringList{"typingHapticsLevel1", "tools3"}));
        // Every toggle sends its event with the value chosen, in call order, including those that
        // leave the value as it was.
        QCOMPARE(*s.flagEvents,
                 (QList<FlagEvent>{{"typingHapticsLevel1", true}, {"tools3", false}, {"tools3", true}}));
        // Asks the manager and not the model, which shows that the override was stored beyond the
        // screen's own rows.
        QVERIFY(s.localFlags->hasLocalOverride(Flagpole::LocalFeatureFlagKey::typingHapticsLevel1));

        // The screen's own entry points by section and name; an unknown name does nothing.
        model->setEnabled(true, true, QStringLiteral("typingHapticsLevel1"));
        // The second argument picks the remote section, where this local name does not exist, so
        // the count stays at the three events from above.
        QCOMPARE(s.flagEvents->size(), 3);
        QVERIFY(model->isEnabled(false, QStringLiteral("typingHapticsLevel1")));
        // With false the lookup goes to the local section, finds the name and turns the flag on.
        model->setEnabled(true, false, QStringLiteral("bannerVeliskUI"));
        QVERIFY(model->isEnabled(false, QStringLiteral("bannerVeliskUI")));
    }

    // Reset removes every override, one event per key with its default, also when none is stored.
    void resetSendsOneEventPerKeyAndRestoresTheSources() {
        DebugServices s;
        s.accountFeatures->features = {QStringLiteral("tools3")};
        TestSupport::awaitTask(s.remoteFlags->forceReloadAllFlags());
        auto model = flagScreen(s);
        model->resetOverrides();
        // 4 local and 16 remote keys give 20 events, although no override has been stored yet.
        QCOMPARE(s.flagEvents->size(), 20);
        QList<FlagEvent> expected;
        for (const QString &key : localFlagKeys)
            expected << FlagEvent{key, key == u"typingHapticsLevel1"};
        // The events carry the defaults, not the values in force: tools3 is on through the account
        // here, and its event still says false.
        for (const QString &key : remoteFlagKeys)
            expected << FlagEvent{key, false};
        QCOMPARE(*s.flagEvents, expected);

        // Each of the three toggles goes against its source: two flags that are on are turned off,
        // and one that is off is turned on. The lists after the reset can then match only if the
        // sources' values are back.
        model->setEnabled(false, flagRow(model->localFlagModels(), "typingHapticsLevel1"));
        model->setEnabled(false, flagRow(model->remoteFlagModels(), "tools3"));
        model->setEnabled(true, flagRow(model->remoteFlagModels(), "disableModelPicker"));
        model->resetOverrides();
        QCOMPARE(overriddenFlags(*model), QStringList());
        QCOMPARE(enabledFlags(*model), (QStringList{"typingHapticsLevel1", "tools3"}));
    }

    // Overrides outlive a restart; a sign-out resets the remote manager, which drops its overrides.
    void overridesSurviveARestartAndRemoteOnesNotASignOut() {
        DebugServices s;
        {
            // The inner scope destroys this screen before the managers are started again, so the
            // overrides seen later cannot come from its rows.
            auto model = flagScreen(s);
            model->setEnabled(true, flagRow(model->localFlagModels(), "forceDisclosures"));
            model->setEnabled(true, flagRow(model->remoteFlagModels(), "enableShareAsImage"));
        }
        s.startFlagManagers();
        auto model = flagScreen(s);
        QCOMPARE(overriddenFlags(*model), (QStringList{"forceDisclosures", "enableShareAsImage"}));
        // typingHapticsLevel1 is on by default and has no override, which is why this list has one
        // name more than the one above.
        QCOMPARE(enabledFlags(*model),
                 (QStringList{"typingHapticsLevel1", "forceDisclosures", "enableShareAsImage"}));

        // The manager is reset directly and not through the screen, so the rows are rebuilt before
        // they are read. The local manager is left alone and keeps its override.
        s.remoteFlags->reset();
        model->rebuild();
        QCOMPARE(overriddenFlags(*model), QStringList{"forceDisclosures"});
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included here,
// after the class.
VANTREL_TEST_CLASS(FeatureFlagViewModelTest)
#include "FeatureFlagViewModelTest.moc"
