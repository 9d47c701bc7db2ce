/*
 * Checks the analytics events against a hand-written table that pairs each event with the exact
 * text it must report. One data-driven test compares names row by row, and a second proves that
 * the table has neither gaps nor duplicates, so together they pin the name of every event. The
 * remaining tests cover the conversion between a case and its display text in both directions, and
 * equality between events. The table is the only shared state and is never changed, so the tests
 * can run in any order.
 */
#include "Analytics/AnalyticsEvent.h"
#include "Support/TestMain.h"

#include <QSet>

using namespace Analytics;

namespace {

using A = AnalyticsEvent;

// Every event of the catalogue with its name as the analytics service must receive it.
const std::vector<std::pair<AnalyticsEvent, QString>> &catalogue() {
    // Built once, on the first call, and then shared. The reference returned stays valid until the
    // program ends, so callers may bind to rows without copying. The order of the rows carries no
    // meaning; they are only addressed by index within a run.
    static const std::vector<std::pair<AnalyticsEvent, QString>> events{
        {A::account(AccountEvent::accountDeletionError), "iOS: Account: Account Deletion Error"},
        {A::account(AccountEvent::accountDeletionRequest), "iOS: Account: Account Deletion Request"},
        {A::account(AccountEvent::accountDeletionSuccess), "iOS: Account: Account Deletion Success"},
        {A::account(AccountEvent::dataExportError), "iOS: Account: Data Export Error"},
        {A::account(AccountEvent::dataExportRequest), "iOS: Account: Data Export Request"},
        {A::account(AccountEvent::dataExportSuccess), "iOS: Account: Data Export Success"},
        {A::account(AccountEvent::historyEnabled), "iOS: Account: History Enabled"},
        {A::account(AccountEvent::historyDisabled), "iOS: Account: History Disabled"},
        {A::account(AccountEvent::clearConversationsRequest), "iOS: Account: Clear Conversations Request"},
        {A::account(AccountEvent::clearConversationsSuccess), "iOS: Account: Clear Conversations Success"},
        {A::account(AccountEvent::clearConversationsError), "iOS: Account: Clear Conversations Error"},
        {A::auth(AuthEvent::loginAttempt), "iOS: Auth: Login Attempt"},
        {A::auth(AuthEvent::loginSuccess), "iOS: Auth: Login Success"},
        {A::auth(AuthEvent::loginFailure), "iOS: Auth: Login Failure"},
        {A::auth(AuthEvent::logout), "iOS: Auth: Logout"},
        {A::navigation(NavigationEvent::account), "iOS: Navigation: Account"},
        {A::navigation(NavigationEvent::conversation), "iOS: Navigation: Conversation"},
        {A::navigation(NavigationEvent::fullScreenEditor), "iOS: Navigation: Full Screen Editor"},
        {A::navigation(NavigationEvent::history), "iOS: Navigation: History"},
        {A::navigation(NavigationEvent::launch), "iOS: Navigation: Launch"},
        {A::navigation(NavigationEvent::login), "iOS: Navigation: Login"},
        {A::navigation(NavigationEvent::failwhale), "iOS: Navigation: Failwhale"},
        {A::navigation(NavigationEvent::sunset), "iOS: Navigation: Sunset"},
        {A::navigation(NavigationEvent::unsupportedCountry), "iOS: Navigation: Unsupported Country"},
        {A::navigation(NavigationEvent::modelInfo), "iOS: Navigation: Model Info"},
        {A::navigation(NavigationEvent::onboarding), "iOS: Navigation: Account Creation Onboard"},
        {A::navigation(NavigationEvent::selectText), "iOS: Navigation: Select Text"},
        {A::navigation(NavigationEvent::settings), "iOS: Navigation: Settings"},
        {A::navigation(NavigationEvent::share), "iOS: Navigation: Share"},
        {A::navigation(NavigationEvent::welcomeModal), "iOS: Navigation: Welcome Modal"},
        {A::navigation(NavigationEvent::welcomeModalContinue), "iOS: Navigation: Welcome Modal Continue"},
        {A::onboarding(OnboardingEvent::emailVerificationRetry), "iOS: Onboarding: Email Verification Retry"},
        {A::onboarding(OnboardingEvent::emailVerificationSignOut),
         "iOS: Onboarding: Email Verification Sign Out"},
        {A::settings(SettingsEvent::disableHapticFeedback), "iOS: Settings: Disable Haptic Feedback"},
        {A::settings(SettingsEvent::enableHapticFeedback), "iOS: Settings: Enable Haptic Feedback"},
        {A::settings(SettingsEvent::updateVeliskLanguage), "iOS: Settings: Update Velisk Language"},
        {A::settings(SettingsEvent::enableSuggestions), "iOS: Settings: Enable Suggestions"},
        {A::settings(SettingsEvent::disableSuggestions), "iOS: Settings: Disable Suggestions"},
        {A::settings(SettingsEvent::updateColorScheme), "iOS: Settings: Update Color Scheme"},
        {A::thread(ThreadEvent::beginSearch), "iOS: Thread: Begin Search"},
        {A::thread(ThreadEvent::completionError), "iOS: Thread: Completion Error"},
        {A::thread(ThreadEvent::completionFinished), "iOS: Thread: Completion Finished"},
        {A::thread(ThreadEvent::copyNodeToClipboard), "iOS: Thread: Copy Node to Clipboard"},
        {A::thread(ThreadEvent::createNewThread), "iOS: Thread: Create New Thread"},
        {A::thread(ThreadEvent::generateCompletion), "iOS: Thread: Generate Completion"},
        {A::thread(ThreadEvent::loadThread), "iOS: Thread: Load Thread"},
        {A::thread(ThreadEvent::ratedResult), "iOS: Thread: Rated Result"},
        {A::thread(ThreadEvent::regenerateResult), "iOS: Thread: Regenerate Result"},
        {A::thread(ThreadEvent::retryGeneration), "iOS: Thread: Retry Generation"},
        {A::thread(ThreadEvent::swipeNewThread), "iOS: Thread: Swipe New Thread"},
        {A::thread(ThreadEvent::synthesizeAudio), "iOS: Thread: Synthesize Audio"},
        {A::thread(ThreadEvent::tapMenu), "iOS: Thread: Tap Menu"},
        {A::thread(ThreadEvent::tapNewThread), "iOS: Thread: Tap New Thread"},
        {A::thread(ThreadEvent::toggleModel), "iOS: Thread: Toggle Model"},
        {A::thread(ThreadEvent::acceptSuggestion), "iOS: Thread: Accept Suggestion"},
        {A::thread(ThreadEvent::clearSuggestions), "iOS: Thread: Clear Suggestions"},
        {A::velisk(VeliskEvent::activate), "iOS: Velisk: Activate Velisk"},
        {A::velisk(VeliskEvent::microphoneAccessNotGranted), "iOS: Velisk: Microphone Access Not Granted"},
        {A::intents(IntentEvent::intentActivated), "iOS: Intents: Intent Activated"},
        {A::intents(IntentEvent::intentCompleted), "iOS: Intents: Intent Completed"},
        {A::intents(IntentEvent::intentError), "iOS: Intents: Intent Error"},
        {A::intents(IntentEvent::intentContinuousRequest), "iOS: Intents: Intent Continuous Request"},
        {A::intents(IntentEvent::intentContinuousResponse), "iOS: Intents: Intent Continuous Response"},
        {A::intents(IntentEvent::intentContinousResponseInterrupted),
         "iOS: Intents: Intent Continuous Response Interrupted"},
        {A::admin(AdminEvent::toggleFeatureFlag), "iOS: Admin: Toggle Feature Flag"},
        {A::app(AppEvent::takeScreenshot), "iOS: App: Take Screenshot"},
        {A::deepLink(DeepLinkEvent::newThread), "iOS: Deep Link: New Thread"},
        {A::share(ShareEvent::shareScreenshot), "iOS: Share: Share Screenshot"},
    };
    return events;
}

// Converts each case to its text and back. Event(i) relies on the enumerators being numbered from
// 0 without gaps, up to caseCount. Two cases of one category sharing a text would also fail here,
// since that text can give back only one of them.
template <typename Event>
bool everyCaseRoundTrips() {
    // fromRawValue yields an optional, and an empty optional differs from every case, so a text
    // that isn't recognised fails the same comparison as one that leads to the wrong case.
    for (std::size_t i = 0; i < caseCount<Event>; ++i)
        if (fromRawValue<Event>(rawValue(Event(i))) != Event(i))
            return false;
    return true;
}

// Over every category of the catalogue.
template <typename... Events>
bool everyCaseRoundTrips(std::variant<Events...> *) {
    // The pointer serves only to deduce the list of categories from the variant and is never
    // dereferenced. The call without arguments picks the overload above, once per category, and
    // the fold stops at the first category that fails.
    return (everyCaseRoundTrips<Events>() && ...);
}

} // namespace

class AnalyticsEventTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the test of the same name through the _data suffix and runs
    // that test once per row added here. Renaming one means renaming the other.
    void everyEventHasItsName_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(catalogue().size()); ++i)
            QTest::newRow(qPrintable(catalogue()[i].second)) << i;
    }
    void everyEventHasItsName() {
        QFETCH(int, index);
        // Binds to the row inside the static table, so nothing is copied. The index isn't checked
        // here; it is in range because the data slot takes it from the same table.
        const auto &[event, name] = catalogue()[index];
        QCOMPARE(event.name(), name);
    }

    // The table above is the whole catalogue: every case of every category, each with its own name.
    void theTableCoversTheWholeCatalogue() {
        // Categories are listed by hand, so a new one must be added to this sum. For the present
        // table the terms are 11 + 4 + 16 + 2 + 6 + 17 + 2 + 6 + 1 + 1 + 1 + 1 = 68.
        const std::size_t cases = caseCount<AccountEvent> + caseCount<AuthEvent> +
                                  caseCount<NavigationEvent> + caseCount<OnboardingEvent> +
                                  caseCount<SettingsEvent> + caseCount<ThreadEvent> + caseCount<VeliskEvent> +
                                  caseCount<IntentEvent> + caseCount<AdminEvent> + caseCount<AppEvent> +
                                  caseCount<DeepLinkEvent> + caseCount<ShareEvent>;
        // The fixed number makes any added or removed case fail until both it and the table are
        // updated.
        QCOMPARE(cases, std::size_t(68));
        // Equal sizes alone would let a repeated row hide a missing one. Together with the
        // pairwise check below, 68 different events out of 68 possible cases leave none out.
        QCOMPARE(catalogue().size(), cases);
        QSet<QString> names;
        for (std::size_t i = 0; i < catalogue().size(); ++i) {
            names.insert(catalogue()[i].second);
            // Compares each row with the earlier ones only, so every pair is met once: 68 * 67 / 2
            // = 2278 comparisons. This needs nothing from the event type but operator==.
            for (std::size_t j = 0; j < i; ++j)
                QVERIFY(!(catalogue()[i].first == catalogue()[j].first));
        }
        // The set drops repeated names, so two events sharing one would leave it smaller than the
        // number of cases.
        QCOMPARE(std::size_t(names.size()), cases);
    }

    // Lookup takes the display text alone, without the platform and category prefix that name()
    // puts in front, and it is case-sensitive. A text that doesn't match gives nullopt.
    void aDisplayTextGivesBackItsCaseExactly() {
        QCOMPARE(fromRawValue<ThreadEvent>("Tap Menu"), std::optional(ThreadEvent::tapMenu));
        QCOMPARE(fromRawValue<ThreadEvent>("tap menu"), std::nullopt);
        QCOMPARE(fromRawValue<ThreadEvent>(""), std::nullopt);
        // A text of another category is not a case of this one.
        QCOMPARE(fromRawValue<ThreadEvent>("Logout"), std::nullopt);
        // Here the text differs from the enumerator's name, which shows that lookup goes by the
        // text.
        QCOMPARE(fromRawValue<NavigationEvent>("Account Creation Onboard"),
                 std::optional(NavigationEvent::onboarding));
        // The enumerator's own name, even when capitalised, is not accepted as a text.
        QCOMPARE(fromRawValue<NavigationEvent>("Onboarding"), std::nullopt);
        // The enumerator spells "Continous" and its text "Continuous". Only the text's spelling is
        // recognised, as the next check confirms.
        QCOMPARE(fromRawValue<IntentEvent>("Intent Continuous Response Interrupted"),
                 std::optional(IntentEvent::intentContinousResponseInterrupted));
        QCOMPARE(fromRawValue<IntentEvent>("Intent Continous Response Interrupted"), std::nullopt);
        // A null pointer of the variant's type passes the category list without constructing an
        // event.
        QVERIFY(everyCaseRoundTrips(static_cast<AnalyticsEvent::Case *>(nullptr)));
    }

    // Covers the three ways two events can relate: same category and case, same category with
    // another case, and different categories.
    void eventsAreEqualExactlyWhenCategoryAndCaseAre() {
        QVERIFY(A::thread(ThreadEvent::tapMenu) == A::thread(ThreadEvent::tapMenu));
        QVERIFY(!(A::thread(ThreadEvent::tapMenu) == A::thread(ThreadEvent::tapNewThread)));
        // The first case of two categories: same position, different events.
        QVERIFY(!(A::navigation(NavigationEvent::account) == A::account(AccountEvent::accountDeletionError)));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included after the
// complete class definition.
VANTREL_TEST_CLASS(AnalyticsEventTest)
#include "AnalyticsEventTest.moc"
