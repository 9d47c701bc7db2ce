// The settings sheet's model: nothing reported or stored at set-up, each later write reported and
// then stored (also when unchanged), the mirrors of the session, the user, the staff rule and the
// power state, the user refresh and the sign-out.
#include "SettingsFixture.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QSignalSpy>

using Settings::ColorSchemeSetting;
using SettingsTest::SentEvent;
using SettingsTest::SettingsServices;

// Each test builds its own SettingsServices, so no preference, event or switch carries over from
// one to the next. The model reaches its mirrors through the event loop, which is why changes
// published by a service are awaited with the QTRY macros, while the model's own setters are
// checked straight away.
class SettingsViewModelTest : public QObject {
    Q_OBJECT

private slots:
    void settingUpReadsThePreferencesAndReportsAndStoresNothing() {
        SettingsServices services;
        services.settings->setHapticsEnabled(false);
        services.settings->setPreferredColorScheme(ColorSchemeSetting::dark);
        services.settings->setVeliskLanguageCode(QStringLiteral("auto"));
        // The three preferences above are written before the count starts, and the event loop then
        // runs once to let any late notice of them arrive. Only the difference across the making
        // of the model matters, so the baseline need not be zero.
        int writes = 0;
        auto counting =
            services.settings->changePublisher().subscribe(this, [&](const std::monostate &) { ++writes; });
        QCoreApplication::processEvents();
        const int writesBefore = writes;

        auto model = services.model();
        QCoreApplication::processEvents();

        QCOMPARE(model->hapticsEnabled(), false);
        // This preference was never written, so true is the default of a fresh store, while the
        // values around it come from the writes above.
        QCOMPARE(model->suggestionsEnabled(), true);
        QCOMPARE(model->preferredColorScheme(), ColorSchemeSetting::dark);
        QCOMPARE(model->selectedVeliskLanguageCode(), QStringLiteral("auto"));
        QCOMPARE(model->languageIndex(), 0);
        QCOMPARE(model->deviceSupportsHaptics(), true);
        QVERIFY(services.events->isEmpty());
        QCOMPARE(writes, writesBefore);
    }

    // Each write as the sheet's bindings make it: the event, then the stored value.
    void eachWriteIsReportedThenStored_data() {
        // The property is named by text because the test writes through the meta-object, as a
        // binding does, and not through the C++ setters.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QVariantMap>("properties");

        QTest::newRow("haptics off") << QByteArray("hapticsEnabled") << QVariant(false)
                                     << "iOS: Settings: Disable Haptic Feedback" << QVariantMap();
        QTest::newRow("haptics on") << QByteArray("hapticsEnabled") << QVariant(true)
                                    << "iOS: Settings: Enable Haptic Feedback" << QVariantMap();
        QTest::newRow("suggestions off") << QByteArray("suggestionsEnabled") << QVariant(false)
                                         << "iOS: Settings: Disable Suggestions" << QVariantMap();
        QTest::newRow("suggestions on") << QByteArray("suggestionsEnabled") << QVariant(true)
                                        << "iOS: Settings: Enable Suggestions" << QVariantMap();
        QTest::newRow("automatic language")
            << QByteArray("selectedVeliskLanguageCode") << QVariant("auto")
            << "iOS: Settings: Update Velisk Language" << QVariantMap{{"code", "auto"}};
        // The scheme travels as an int, which setProperty turns into the property's own type; the
        // expected event carries its name, "light", instead.
        QTest::newRow("light scheme")
            << QByteArray("preferredColorScheme") << QVariant(int(ColorSchemeSetting::light))
            << "iOS: Settings: Update Color Scheme" << QVariantMap{{"colorScheme", "light"}};
    }
    void eachWriteIsReportedThenStored() {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QString, event);
        QFETCH(QVariantMap, properties);
        SettingsServices services;
        auto model = services.model();

        // The value the model holds already counts too: twice, two events and two writes.
        for (int time = 1; time <= 2; ++time) {
            // Moves the store away from the value under test before each pass. For "haptics off"
            // it holds true again at the second pass while the model already has false, so a
            // setter that skipped unchanged values would leave one event and a stored true.
            services.settings->setVeliskLanguageCode(std::nullopt);
            services.settings->setHapticsEnabled(!value.toBool());
            services.settings->setSuggestionsEnabled(!value.toBool());
            // setProperty returns false for a name the class does not declare, so a misspelt row
            // fails here and does not pass by creating a dynamic property.
            QVERIFY(model->setProperty(property.constData(), value));
            QCOMPARE(services.events->size(), time);
            // The parentheses keep the macro from splitting the braced event at its comma.
            QCOMPARE(services.events->last(), (SentEvent{event, properties}));
        }
        QCOMPARE(model->property(property.constData()), value);
        const auto &stored = *services.settings;
        // Each preference has its own getter and type, so the row's property picks the comparison;
        // the last branch serves the colour scheme.
        if (property == "hapticsEnabled")
            QCOMPARE(stored.hapticsEnabled(), value.toBool());
        else if (property == "suggestionsEnabled")
            QCOMPARE(stored.suggestionsEnabled(), value.toBool());
        else if (property == "selectedVeliskLanguageCode")
            QCOMPARE(stored.veliskLanguageCode(), std::optional<QString>(value.toString()));
        else
            QCOMPARE(int(stored.preferredColorScheme()), value.toInt());
    }

    void hapticsOnThenOffLeavesThemOff() {
        SettingsServices services;
        auto model = services.model();
        // Both writes happen without a turn of the event loop between them, so this also shows
        // that neither is merged away and that the later one decides what is stored.
        model->setHapticsEnabled(true);
        model->setHapticsEnabled(false);
        QCOMPARE(services.eventNames(), (QStringList{"iOS: Settings: Enable Haptic Feedback",
                                                     "iOS: Settings: Disable Haptic Feedback"}));
        QCOMPARE(services.settings->hapticsEnabled(), false);
    }

    void theLanguagePickerListsAutomaticDetectionFirst() {
        SettingsServices services;
        services.settings->setVeliskLanguageCode(QStringLiteral("fr"));
        auto model = services.model();
        QCOMPARE(model->selectedVeliskLanguageCode(), QStringLiteral("fr"));
        QCOMPARE(model->languageNames().value(model->languageIndex()), QStringLiteral("French"));
        QCOMPARE(model->languageNames().first(), QStringLiteral("Auto-Detect"));

        // Choosing the first entry stores the code "auto"; it does not clear the preference, which
        // would read back as nullopt.
        model->setLanguageIndex(0);
        QCOMPARE(services.settings->veliskLanguageCode(), std::optional<QString>(QStringLiteral("auto")));
        QCOMPARE(model->colorSchemeNames(), (QStringList{"System", "Dark", "Light"}));
    }

    void isLoggedInFollowsTheSessionOnceItKnows() {
        SettingsServices services;
        auto model = services.model();
        // Lets any state published at set-up arrive first, so the check below does not pass merely
        // because nothing was delivered yet.
        QCoreApplication::processEvents();
        QVERIFY(!model->isLoggedIn());

        services.session->state.set(Auth::AuthState::token(QStringLiteral("access")));
        QTRY_VERIFY_WITH_TIMEOUT(model->isLoggedIn(), TestSupport::eventWaitMs);

        model->logout();
        QTRY_VERIFY_WITH_TIMEOUT(!model->isLoggedIn(), TestSupport::eventWaitMs);
        QCOMPARE(services.session->logouts, 1);
        // Neither the session's changes nor the sign-out sends an analytics event.
        QVERIFY(services.events->isEmpty());
    }

    // The staff rule with the configured domain (its letter case and suffix cases are the user's).
    void onlyStaffSeeTheDebugRow() {
        SettingsServices services;
        auto model = services.model();
        QVERIFY(!model->showsDebugInfo());
        QCOMPARE(model->emailText(), QStringLiteral("Email missing!"));

        services.signIn(QStringLiteral("ada@staff.example"));
        QTRY_VERIFY_WITH_TIMEOUT(model->showsDebugInfo(), TestSupport::eventWaitMs);
        QCOMPARE(model->emailText(), QStringLiteral("ada@staff.example"));

        // An outside address after a staff one has to take the row away again, so the rule must
        // follow every change of user and not just the first.
        services.signIn(QStringLiteral("ada@tarvik.com"));
        QTRY_VERIFY_WITH_TIMEOUT(!model->showsDebugInfo(), TestSupport::eventWaitMs);
        QCOMPARE(model->emailText(), QStringLiteral("ada@tarvik.com"));
        // A user without an address gives the same text as no user at all. The text is awaited
        // because it is what changes here; the debug row was hidden already.
        services.signIn(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(model->emailText(), QStringLiteral("Email missing!"),
                                  TestSupport::eventWaitMs);
        QVERIFY(!model->showsDebugInfo());
    }

    void savingPowerTurnsTheHapticsSwitchOffUntilItEnds() {
        SettingsServices services;
        auto model = services.model();
        QVERIFY(!model->shouldConserveBattery());
        // The second field stays false in both readings, so the move from 0.1 to 0.9 alone starts
        // and ends the saving.
        services.power->set({0.1f, false});
        QTRY_VERIFY_WITH_TIMEOUT(model->shouldConserveBattery(), TestSupport::eventWaitMs);
        services.power->set({0.9f, false});
        QTRY_VERIFY_WITH_TIMEOUT(!model->shouldConserveBattery(), TestSupport::eventWaitMs);
    }

    void refreshingFetchesOnlyAnUnknownUserAndLogsAFailure() {
        SettingsServices services;
        services.signIn(QStringLiteral("ada@tarvik.com"));
        // signIn has already refreshed once, so the count is taken after it; appeared() must leave
        // it unchanged yet still send its navigation event.
        const int refreshes = services.users->refreshes;
        auto model = services.model();
        model->appeared();
        QCOMPARE(services.users->refreshes, refreshes);
        QCOMPARE(services.eventNames(), QStringList{"iOS: Navigation: Settings"});

        // A second fixture in which signIn is never called, so the user is unknown and refreshUser
        // has to ask. The whole log is compared: one line, without the exception's own text
        // "offline".
        SettingsServices nobody;
        nobody.users->failure = std::make_exception_ptr(std::runtime_error("offline"));
        auto other = nobody.model();
        other->refreshUser();
        QTRY_COMPARE_WITH_TIMEOUT(nobody.logger->lines(),
                                  QStringList{"error: Unable to refresh current user"},
                                  TestSupport::eventWaitMs);
        // One attempt and no retry after the failure, and the user stays unset.
        QCOMPARE(nobody.users->refreshes, 1);
        QVERIFY(!other->currentUser());
    }

    void theRemoteSwitchesDecideTheOptionalSections() {
        SettingsServices services;
        // This model is made before the switch is set and the next one after it, so the test fixes
        // the answer only at creation. The language checks below reuse one model across changes.
        QVERIFY(!services.model()->canDisplaySuggestions());
        services.setRemote(Flagpole::RemoteFeatureFlagKey::promptSuggestions, true);
        auto model = services.model();
        QVERIFY(model->canDisplaySuggestions());

        // Asked again at each showing of the list.
        QVERIFY(model->offersLanguageSelection());
        services.setRemote(Flagpole::RemoteFeatureFlagKey::veliskKillswitch, true);
        QVERIFY(!model->offersLanguageSelection());
        // Turned off again so that the next refusal can come only from the other switch; either
        // one is enough to hide the choice.
        services.setRemote(Flagpole::RemoteFeatureFlagKey::veliskKillswitch, false);
        services.setRemote(Flagpole::RemoteFeatureFlagKey::disableVeliskLanguageSelection, true);
        QVERIFY(!model->offersLanguageSelection());
    }

    void theVersionRowTakesAMissingTextAsEmpty() {
        SettingsServices services;
        // The resolved dependencies are edited before the model is made, which keeps the text
        // independent of the test program's own version. With no build number the parentheses
        // remain, giving "1.2.0 ()".
        auto dependencies = Vantrel::SettingsViewModel::Dependencies::resolve(services.container);
        dependencies.bundleVersion = QStringLiteral("1.2.0");
        dependencies.bundleBuildNumber = std::nullopt;
        QCOMPARE(Vantrel::SettingsViewModel(dependencies).versionText(), QStringLiteral("1.2.0 ()"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included below,
// after the complete class; without it the meta-object would be missing at link time.
VANTREL_TEST_CLASS(SettingsViewModelTest)
#include "SettingsViewModelTest.moc"
