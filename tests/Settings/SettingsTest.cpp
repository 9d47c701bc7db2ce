/*
 * Runs UserDefaultsSettings against a KeyValueStore in a temporary folder and checks both sides of
 * it: what the typed getters return and which keys and values the suite holds. A value goes from a
 * setter into the suite, reaches the file with flush, and is read back through a second store
 * opened on the same folder. The tests share that folder and one manual clock, so init empties the
 * suite before each of them. Change signals arrive through the event loop, so the tests that count
 * them let the queue run dry first.
 */
#include "Platform/Async/MainThread.h"
#include "Settings/SettingsError.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Settings;
using Platform::KeyValueStore;
using TestSupport::awaitTask;

namespace {

// Deliveries are queued FIFO with every other posted call, so once a marker posted after the writes
// has run, every change signal of those writes has been delivered.
bool deliverPending() {
    // The flag lives on the heap because the wait below can time out with the posted call still
    // queued; that call then writes to memory it owns a share of, not to a local that is gone.
    auto done = std::make_shared<bool>(false);
    Platform::postToMain([done] { *done = true; });
    // The wait runs the event loop, without which nothing posted could be delivered. It returns
    // false on a timeout, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([done] { return *done; }, TestSupport::eventWaitMs);
}

} // namespace

// Qt Test runs all the private slots on one object of this class, so the folder and the clock
// carry over from test to test.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Time moved on by one test stays moved for the next, so expected times are worked out from
    // now() and not written as fixed numbers.
    Platform::ManualClock clock_;

    // Builds a new store object over the same suite name and folder. Calling it again after a
    // flush therefore plays the part of an app restart.
    std::shared_ptr<KeyValueStore> openSuite() {
        return std::make_shared<KeyValueStore>(UserDefaultsSettings::standardSuiteName, dir_.path());
    }

private slots:
    // Qt Test calls this before every test function. The flush is awaited so that the emptied
    // suite is on disk before a test opens its own store; the golden file test also counts on a
    // file being there to remove.
    void init() {
        auto suite = openSuite();
        suite->removeAll();
        awaitTask(suite->flush());
    }

    // Each getter is asked with nothing stored, so the answers are the defaults alone.
    void aFreshInstallReadsTheDefaultsWithoutWritingThem() {
        auto suite = openSuite();
        UserDefaultsSettings settings(suite, clock_);
        QCOMPARE(settings.firstLaunch(), true);
        QCOMPARE(settings.hapticsEnabled(), true);
        QCOMPARE(settings.historyEnabled(), true);
        QCOMPARE(settings.suggestionsEnabled(), true);
        QCOMPARE(settings.seenDisclosures(), false);
        QCOMPARE(settings.experimentalInterfaceEnabled(), false);
        QCOMPARE(settings.hasPerformedSwipeNewThread(), false);
        QCOMPARE(settings.mostRecentMigration(), qint64(0));
        QCOMPARE(settings.customBaseURL(), std::optional<QUrl>());
        QCOMPARE(settings.veliskLanguageCode(), std::optional<QString>());
        QCOMPARE(settings.preferredColorScheme(), ColorSchemeSetting::system);
        // The timestamp defaults to the creation of the store and stays fixed while time passes.
        const double created = double(clock_.now().toSecsSinceEpoch());
        QCOMPARE(settings.lastSessionTimestamp(), created);
        // Five minutes is 300 seconds, so a default worked out afresh on each read would now
        // differ from the first one by 300.
        clock_.advance(std::chrono::minutes(5));
        QCOMPARE(settings.lastSessionTimestamp(), created);
        // Reading must not store the default: a stored one would count as the user's own choice
        // from then on.
        QVERIFY(suite->keys().isEmpty());
    }

    // Pins every key and storage form at once: these are the names earlier releases stored.
    void everyValueIsStoredUnderItsKeyAndSurvivesARestart() {
        {
            // This block ends before the suite is reopened, which destroys the first store and
            // settings, so the values read afterwards come from the file and not from a live
            // object.
            auto suite = openSuite();
            UserDefaultsSettings settings(suite, clock_);
            settings.setFirstLaunch(false);
            settings.setLastSessionTimestamp(1700000123.5);
            settings.setMostRecentMigration(1670346675);
            settings.setHapticsEnabled(false);
            settings.setSeenDisclosures(true);
            settings.setExperimentalInterfaceEnabled(true);
            settings.setHasPerformedSwipeNewThread(true);
            // The space in the query is stored as %20. Reading it back still equals a QUrl built
            // from the unencoded text, because QUrl encodes the space itself when it parses.
            settings.setCustomBaseURL(QUrl("https://staff.example:8443/backend-api?x=a b"));
            settings.setHistoryEnabled(false);
            settings.setVeliskLanguageCode(QStringLiteral("de"));
            settings.setSuggestionsEnabled(false);
            settings.setPreferredColorScheme(ColorSchemeSetting::dark);
            settings.setAlternateIconName(QStringLiteral("AppIcon-Circle"));
            // Without waiting here the second store could open the file before the writes have
            // reached it.
            awaitTask(suite->flush());
            // Two keys differ from the names of their setters: seenDisclosures_2 and
            // performedNewThreadSwipeEducation. Changing any key here would make values already on
            // users' machines read as unset.
            const QJsonObject expected{
                {"firstLaunch", false},
                {"lastSessionTimestamp", 1700000123.5},
                {"mostRecentMigration", 1670346675},
                {"hapticsEnabled", false},
                {"seenDisclosures_2", true},
                {"experimentalInterfaceEnabled", true},
                {"performedNewThreadSwipeEducation", true},
                {"customBaseURL", "https://staff.example:8443/backend-api?x=a%20b"},
                {"historyEnabled", false},
                {"veliskLanguageCode", "de"},
                {"suggestionsEnabled", false},
                {"preferredColorScheme", "dark"},
                {"alternateIconName", "AppIcon-Circle"},
            };
            // Checking key by key names the exact value that differs when one does.
            for (const QString &key : expected.keys())
                QCOMPARE(suite->value(key), std::optional<QJsonValue>(expected.value(key)));
            // The loop would miss a key that is stored but not expected; comparing the counts, 13
            // on both sides, catches it.
            QCOMPARE(suite->keys().size(), expected.size());
        }
        UserDefaultsSettings reopened(openSuite(), clock_);
        QCOMPARE(reopened.firstLaunch(), false);
        QCOMPARE(reopened.lastSessionTimestamp(), 1700000123.5);
        QCOMPARE(reopened.mostRecentMigration(), qint64(1670346675));
        QCOMPARE(reopened.hapticsEnabled(), false);
        QCOMPARE(reopened.seenDisclosures(), true);
        QCOMPARE(reopened.experimentalInterfaceEnabled(), true);
        QCOMPARE(reopened.hasPerformedSwipeNewThread(), true);
        QCOMPARE(reopened.customBaseURL(),
                 std::optional<QUrl>(QUrl("https://staff.example:8443/backend-api?x=a b")));
        QCOMPARE(reopened.historyEnabled(), false);
        QCOMPARE(reopened.veliskLanguageCode(), std::optional<QString>("de"));
        QCOMPARE(reopened.suggestionsEnabled(), false);
        QCOMPARE(reopened.preferredColorScheme(), ColorSchemeSetting::dark);
        QCOMPARE(reopened.alternateIconName(), std::optional<QString>("AppIcon-Circle"));
    }

    // golden/standard.json was written by an earlier release with every value other than its default:
    // it reads back value for value, and writing those values again gives the same suite.
    void aSuiteFromAnEarlierReleaseReadsAndWritesTheSame() {
        // QFINDTESTDATA gives an empty string when it can't find the file, hence the check that
        // follows.
        const QString golden = QFINDTESTDATA("golden/standard.json");
        QVERIFY(!golden.isEmpty());
        const QString path = dir_.filePath(QStringLiteral("standard.json"));
        // QFile::copy never overwrites, so the file left by init has to go first. The store is
        // opened after the copy, so that it reads the golden contents.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(golden, path));
        UserDefaultsSettings stored(openSuite(), clock_);
        QCOMPARE(stored.firstLaunch(), false);
        QCOMPARE(stored.lastSessionTimestamp(), 1700000123.5);
        QCOMPARE(stored.mostRecentMigration(), qint64(1670346675));
        QCOMPARE(stored.hapticsEnabled(), false);
        QCOMPARE(stored.seenDisclosures(), true);
        QCOMPARE(stored.experimentalInterfaceEnabled(), true);
        QCOMPARE(stored.hasPerformedSwipeNewThread(), true);
        QCOMPARE(stored.customBaseURL(),
                 std::optional<QUrl>(QUrl("https://staff.example:8443/backend-api?x=a b")));
        QCOMPARE(stored.historyEnabled(), false);
        QCOMPARE(stored.veliskLanguageCode(), std::optional<QString>("pt-BR"));
        QCOMPARE(stored.suggestionsEnabled(), false);
        QCOMPARE(stored.preferredColorScheme(), ColorSchemeSetting::light);

        // The second suite gets a folder of its own, so it starts empty and ends with just what
        // the setters below put there.
        QTemporaryDir otherDir;
        auto other =
            std::make_shared<KeyValueStore>(UserDefaultsSettings::standardSuiteName, otherDir.path());
        UserDefaultsSettings rewritten(other, clock_);
        // Each value passes through a typed getter and setter, so a value that is read in one form
        // and written in another shows up in the comparison. The alternate icon name is not
        // carried over, so the golden file has to be without that key.
        rewritten.setFirstLaunch(stored.firstLaunch());
        rewritten.setLastSessionTimestamp(stored.lastSessionTimestamp());
        rewritten.setMostRecentMigration(stored.mostRecentMigration());
        rewritten.setHapticsEnabled(stored.hapticsEnabled());
        rewritten.setSeenDisclosures(stored.seenDisclosures());
        rewritten.setExperimentalInterfaceEnabled(stored.experimentalInterfaceEnabled());
        rewritten.setHasPerformedSwipeNewThread(stored.hasPerformedSwipeNewThread());
        rewritten.setCustomBaseURL(stored.customBaseURL());
        rewritten.setHistoryEnabled(stored.historyEnabled());
        rewritten.setVeliskLanguageCode(stored.veliskLanguageCode());
        rewritten.setSuggestionsEnabled(stored.suggestionsEnabled());
        rewritten.setPreferredColorScheme(stored.preferredColorScheme());
        awaitTask(other->flush());
        // Both files are compared as parsed objects, which leaves key order and white space out of
        // it. A file that can't be opened or parsed gives an empty object.
        const auto fileObject = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                               : QJsonObject();
        };
        // Two unreadable files would both give empty objects and compare equal, so the golden one
        // is first shown to hold something.
        QVERIFY(!fileObject(golden).isEmpty());
        QCOMPARE(fileObject(other->filePath()), fileObject(golden));
    }

    void storedValuesOfTheWrongFormReadAsTheDefault() {
        auto suite = openSuite();
        suite->setValue("seenDisclosures", true); // the old key of the disclosures mark
        // Each of these has the right key and a wrong value: text for a boolean, a fraction for a
        // whole number, a capital letter in a scheme's text, and a URL with an unclosed bracket.
        // None of them may throw or be half converted.
        suite->setValue("hapticsEnabled", "no");
        suite->setValue("mostRecentMigration", 1.5);
        suite->setValue("preferredColorScheme", "Dark");
        suite->setValue("customBaseURL", "http://[::1");
        UserDefaultsSettings settings(suite, clock_);
        QCOMPARE(settings.seenDisclosures(), false);
        QCOMPARE(settings.hapticsEnabled(), true);
        QCOMPARE(settings.mostRecentMigration(), qint64(0));
        QCOMPARE(settings.preferredColorScheme(), ColorSchemeSetting::system);
        QCOMPARE(settings.customBaseURL(), std::optional<QUrl>());
    }

    void writingNothingRemovesTheKeyAndAnInvalidURLIsRefused() {
        auto suite = openSuite();
        UserDefaultsSettings settings(suite, clock_);
        // Both values are set first, so that the removals below have something to remove and the
        // refused URL has an earlier value to leave alone.
        settings.setCustomBaseURL(QUrl("http://127.0.0.1:9000"));
        settings.setVeliskLanguageCode(QStringLiteral("fr"));
        // A space in the host makes the QUrl invalid. The setter throws before it changes the
        // store, as the next line shows by reading the earlier address.
        QVERIFY_THROWS_EXCEPTION(SettingsError, settings.setCustomBaseURL(QUrl("http://exa mple.com")));
        QCOMPARE(settings.customBaseURL(), std::optional<QUrl>(QUrl("http://127.0.0.1:9000")));
        // An empty optional takes the key out of the suite instead of storing a null, so contains
        // turns false.
        settings.setCustomBaseURL(std::nullopt);
        settings.setVeliskLanguageCode(std::nullopt);
        QVERIFY(!suite->contains("customBaseURL"));
        QVERIFY(!suite->contains("veliskLanguageCode"));
    }

    void everyWriteSignalsOnceAndASubscriberStartsWithOneSignal() {
        UserDefaultsSettings settings(openSuite(), clock_);
        int changes = 0;
        QObject context;
        auto subscription =
            settings.changePublisher().subscribe(&context, [&](const std::monostate &) { ++changes; });
        QCOMPARE(changes, 0); // never before subscribe returns
        QVERIFY(deliverPending());
        QCOMPARE(changes, 1);
        // The count goes from 1 to 5 with these four writes. The last clears a language that was
        // never set, and that signals too.
        settings.setHapticsEnabled(true); // equal to the default: still a change signal
        settings.setHapticsEnabled(true);
        settings.setPreferredColorScheme(ColorSchemeSetting::light);
        settings.setVeliskLanguageCode(std::nullopt);
        QVERIFY(deliverPending());
        QCOMPARE(changes, 5);
        // A refused write stores nothing and so must not signal: the count stays at 5 even after
        // the queue has run dry.
        QVERIFY_THROWS_EXCEPTION(SettingsError, settings.setCustomBaseURL(QUrl("http://exa mple.com")));
        QVERIFY(deliverPending());
        QCOMPARE(changes, 5);
    }

    void resetRestoresFivePreferencesWithFiveSignals() {
        UserDefaultsSettings settings(openSuite(), clock_);
        // All twelve values are moved off their defaults, so that each one shows whether reset
        // touched it. Afterwards five are back at their defaults and seven are as set here.
        settings.setFirstLaunch(false);
        settings.setLastSessionTimestamp(42);
        settings.setMostRecentMigration(1670346675);
        settings.setHapticsEnabled(false);
        settings.setSeenDisclosures(true);
        settings.setExperimentalInterfaceEnabled(true);
        settings.setHasPerformedSwipeNewThread(true);
        settings.setCustomBaseURL(QUrl("http://127.0.0.1:9000"));
        settings.setHistoryEnabled(false);
        settings.setVeliskLanguageCode(QStringLiteral("fr"));
        settings.setSuggestionsEnabled(false);
        settings.setPreferredColorScheme(ColorSchemeSetting::dark);

        int changes = 0;
        QObject context;
        auto subscription =
            settings.changePublisher().subscribe(&context, [&](const std::monostate &) { ++changes; });
        // The signal every new subscriber gets is delivered and then dropped from the count, so
        // the five counted below come from reset alone.
        QVERIFY(deliverPending());
        changes = 0;
        settings.reset();
        QVERIFY(deliverPending());
        QCOMPARE(changes, 5);

        QCOMPARE(settings.hapticsEnabled(), true);
        QCOMPARE(settings.seenDisclosures(), false);
        QCOMPARE(settings.historyEnabled(), true);
        QCOMPARE(settings.veliskLanguageCode(), std::optional<QString>());
        QCOMPARE(settings.suggestionsEnabled(), true);
        // Untouched by a logout.
        QCOMPARE(settings.firstLaunch(), false);
        QCOMPARE(settings.lastSessionTimestamp(), 42.0);
        QCOMPARE(settings.mostRecentMigration(), qint64(1670346675));
        QCOMPARE(settings.experimentalInterfaceEnabled(), true);
        QCOMPARE(settings.hasPerformedSwipeNewThread(), true);
        QCOMPARE(settings.customBaseURL(), std::optional<QUrl>(QUrl("http://127.0.0.1:9000")));
        QCOMPARE(settings.preferredColorScheme(), ColorSchemeSetting::dark);
    }

    // Takes each scheme to its text and back, and pins the order of the list, which a picker built
    // from it would show.
    void colorSchemesAreListedInOrderAndReadOnlyFromTheirExactText() {
        QStringList raw;
        for (const ColorSchemeSetting scheme : allColorSchemeSettings) {
            raw << rawValue(scheme);
            QCOMPARE(colorSchemeSettingFromRawValue(rawValue(scheme)), std::optional(scheme));
        }
        QCOMPARE(raw, (QStringList{"system", "dark", "light"}));
        // A null string, another case, a leading space and an unknown word all give no value: the
        // text is neither trimmed nor case folded.
        for (const QString &other :
             {QString(), QStringLiteral("Dark"), QStringLiteral(" light"), QStringLiteral("auto")})
            QCOMPARE(colorSchemeSettingFromRawValue(other), std::optional<ColorSchemeSetting>());
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
VANTREL_TEST_CLASS(SettingsTest)
#include "SettingsTest.moc"
