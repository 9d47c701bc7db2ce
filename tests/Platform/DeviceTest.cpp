/*
 * Checks how device state is derived from its system sources: the network path from Qt's
 * reachability, and the battery level from UPower's properties or from power supply files. The
 * mappings are tested as plain functions over tables of input, with files written to a temporary
 * folder in place of the real ones. One test runs the whole power source without a bus and steps a
 * manual clock to show when the files are read again. An unknown level or language is an empty
 * optional, not zero or a default.
 */
#include "Platform/Device/InputModeSource.h"
#include "Platform/Device/NetworkPathMonitor.h"
#include "Platform/Device/SysfsBattery.h"
#include "Platform/Device/SystemPowerSource.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Platform::Device;

namespace {

// One power supply folder with the given files ("type" -> "Battery", ...).
void addSupply(const QString &root, const QString &name, const QMap<QString, QByteArray> &files) {
    // An existing folder is no error, and opening a file for writing empties it first. A second
    // call for the same supply therefore replaces just the files it names.
    QDir(root).mkpath(name);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(root + u'/' + name + u'/' + it.key());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The kernel ends such files with a line break, so the reader has to cope with one.
        file.write(it.value() + '\n');
    }
}

using Supplies = QMap<QString, QMap<QString, QByteArray>>;

} // namespace

// Lets the type be a column of test data. The alias is needed because the commas of the nested
// template would split the macro's argument, and the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Supplies)

class DeviceTest : public QObject {
    Q_OBJECT

private slots:
    void reachabilityMapsToPathStatus_data() {
        QTest::addColumn<QNetworkInformation::Reachability>("reachability");
        QTest::addColumn<NetworkPathStatus>("status");
        using R = QNetworkInformation::Reachability;
        QTest::newRow("online") << R::Online << NetworkPathStatus::satisfied;
        // A network that reaches only the site or the local link is neither satisfied nor plainly
        // absent, so both map to requiresConnection.
        QTest::newRow("site") << R::Site << NetworkPathStatus::requiresConnection;
        QTest::newRow("local") << R::Local << NetworkPathStatus::requiresConnection;
        QTest::newRow("disconnected") << R::Disconnected << NetworkPathStatus::unsatisfied;
        QTest::newRow("unknown") << R::Unknown << NetworkPathStatus::unknown;
    }
    void reachabilityMapsToPathStatus() {
        QFETCH(QNetworkInformation::Reachability, reachability);
        QFETCH(NetworkPathStatus, status);
        QCOMPARE(pathStatusFor(reachability), status);
    }

    void displayDeviceGivesTheBatteryLevel_data() {
        QTest::addColumn<QVariantMap>("device");
        QTest::addColumn<std::optional<float>>("level");
        // An invalid QVariant as percentage leaves the key out, which gives the row for a device
        // that reports none.
        const auto device = [](bool present, uint type, QVariant percentage) {
            QVariantMap map{{QStringLiteral("IsPresent"), present}, {QStringLiteral("Type"), type}};
            if (percentage.isValid())
                map.insert(QStringLiteral("Percentage"), percentage);
            return map;
        };
        // Type 2 is a battery and 1 is line power in UPower. The percentage is divided by 100, so
        // 42.0 gives 0.42.
        QTest::newRow("battery") << device(true, 2, 42.0) << std::optional<float>(0.42f);
        QTest::newRow("battery, full") << device(true, 2, 100.0) << std::optional<float>(1.0f);
        QTest::newRow("mains only") << device(false, 0, 0.0) << std::optional<float>();
        // Present and at 100 %, yet not a battery: the type has to be checked apart from the
        // presence.
        QTest::newRow("line power") << device(true, 1, 100.0) << std::optional<float>();
        QTest::newRow("no percentage") << device(true, 2, QVariant()) << std::optional<float>();
        QTest::newRow("empty answer") << QVariantMap() << std::optional<float>();
    }
    void displayDeviceGivesTheBatteryLevel() {
        QFETCH(QVariantMap, device);
        QFETCH(std::optional<float>, level);
        const auto read = batteryLevelFromUPower(device);
        // Presence is compared first, so the level is only dereferenced when both have one. The
        // fuzzy comparison allows for rounding in the conversion to float.
        QCOMPARE(read.has_value(), level.has_value());
        if (level)
            QVERIFY(qFuzzyCompare(*read, *level));
    }

    void powerSupplyFilesGiveTheBatteryLevel_data() {
        QTest::addColumn<Supplies>("supplies");
        QTest::addColumn<std::optional<float>>("level");
        const QMap<QString, QByteArray> mains{{"type", "Mains"}, {"online", "1"}};
        QTest::newRow("no supplies") << Supplies{} << std::optional<float>();
        QTest::newRow("mains only") << Supplies{{"AC", mains}} << std::optional<float>();
        QTest::newRow("capacity only")
            << Supplies{{"AC", mains}, {"BAT0", {{"type", "Battery"}, {"capacity", "55"}}}}
            << std::optional<float>(0.55f);
        // 30 of 40 and 10 of 60 Wh: 40 of 100, not the mean of 75 % and 17 %.
        QTest::newRow("two batteries by energy")
            << Supplies{{"BAT0",
                         {{"type", "Battery"}, {"energy_now", "30000000"}, {"energy_full", "40000000"}}},
                        {"BAT1",
                         {{"type", "Battery"}, {"energy_now", "10000000"}, {"energy_full", "60000000"}}}}
            << std::optional<float>(0.4f);
        // Some batteries report charge instead of energy; the ratio is formed the same way,
        // 1000000 of 4000000 giving 0.25.
        QTest::newRow("charge when no energy")
            << Supplies{{"BAT0",
                         {{"type", "Battery"}, {"charge_now", "1000000"}, {"charge_full", "4000000"}}}}
            << std::optional<float>(0.25f);
        // The scope "Device" marks the battery of a peripheral. Counting it would report the
        // computer at 5 %.
        QTest::newRow("a mouse's battery is not the system's")
            << Supplies{{"hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "5"}}}}
            << std::optional<float>();
        // The bay says it holds no battery, so its 0 is left out. Counted in, it would pull 80 %
        // down to a mean of 40 %.
        QTest::newRow("an empty bay")
            << Supplies{{"BAT1", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}}},
                        {"BAT0", {{"type", "Battery"}, {"capacity", "80"}}}}
            << std::optional<float>(0.8f);
        // Text that is not a number gives no level, rather than an empty battery.
        QTest::newRow("unreadable capacity")
            << Supplies{{"BAT0", {{"type", "Battery"}, {"capacity", "n/a"}}}} << std::optional<float>();
    }
    void powerSupplyFilesGiveTheBatteryLevel() {
        QFETCH(Supplies, supplies);
        QFETCH(std::optional<float>, level);
        QTemporaryDir root;
        for (auto it = supplies.cbegin(); it != supplies.cend(); ++it)
            addSupply(root.path(), it.key(), it.value());
        const auto read = readSysfsBatteryLevel(root.path());
        QCOMPARE(read.has_value(), level.has_value());
        if (level)
            QVERIFY(qFuzzyCompare(*read, *level));
    }

    void withoutUPowerTheFilesAreReadAgainEachInterval() {
        // With a real bus the result would depend on the UPower of the machine running the test.
        if (QDBusConnection::systemBus().isConnected())
            QSKIP("a system bus is present: the source asks UPower first");
        QTemporaryDir root;
        addSupply(root.path(), QStringLiteral("BAT0"), {{"type", "Battery"}, {"capacity", "55"}});
        auto clock = std::make_shared<Platform::ManualClock>();
        SystemPowerSource::Options options;
        options.powerSupplyRoot = root.path();
        options.clock = clock;
        SystemPowerSource source(options);
        int changes = 0;
        auto subscription = source.changes().subscribe(this, [&](const std::monostate &) { ++changes; });

        // The first reading comes without the clock being moved and counts as the first change.
        QTRY_COMPARE_WITH_TIMEOUT(source.reading().batteryLevel, std::optional<float>(0.55f),
                                  TestSupport::eventWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(changes, 1, TestSupport::eventWaitMs);
        // Only the capacity is rewritten; the type file from the first call stays, so the supply
        // is still a battery.
        addSupply(root.path(), QStringLiteral("BAT0"), {{"capacity", "15"}});
        // The source must already be asleep on the clock. If time moved before that, its interval
        // would start later and the steps below would fall short.
        QTRY_COMPARE_WITH_TIMEOUT(clock->pendingSleepers(), 1, TestSupport::eventWaitMs);
        // The interval is 30 s: after 29 s the old level of 0.55 must still stand, and the one
        // second more below brings the new 0.15.
        clock->advance(std::chrono::seconds(29));
        QCOMPARE(source.reading().batteryLevel, std::optional<float>(0.55f));
        clock->advance(std::chrono::seconds(1));
        QTRY_COMPARE_WITH_TIMEOUT(source.reading().batteryLevel, std::optional<float>(0.15f),
                                  TestSupport::eventWaitMs);
        // Exactly one more change: the second reading is announced once.
        QTRY_COMPARE_WITH_TIMEOUT(changes, 2, TestSupport::eventWaitMs);
        QVERIFY(!source.reading().lowPowerMode);
    }

    void withoutAGraphicalApplicationTheInputModeHasNoLanguage() {
        // Qt's input method belongs to the graphical application object. Without one there is
        // nothing to ask, so the answer is empty and not a default locale.
        QtInputModeSource source;
        QCOMPARE(source.currentLanguage(), std::optional<QLocale>());
    }
};

VANTREL_TEST_CLASS(DeviceTest)
#include "DeviceTest.moc"
