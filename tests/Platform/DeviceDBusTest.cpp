// The desktop's power source on a private bus standing in for the system bus: UPower's display
// device and the power-profiles daemon as small objects of this test, and a bus without UPower.
#include "Platform/Device/SystemPowerSource.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>

using Platform::Device::PowerReading;
using Platform::Device::SystemPowerSource;

namespace {

// The standard D-Bus interface through which services announce property changes.
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// UPower's display device as far as the source reads it.
class DisplayDevice : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(bool IsPresent MEMBER isPresent)
    Q_PROPERTY(uint Type MEMBER type)
    Q_PROPERTY(double Percentage MEMBER percentage)

public:
    bool isPresent = true;
    uint type = 2; // battery
    // In percent from 0 to 100, while a PowerReading holds a fraction: 80.0 is read as 0.8.
    double percentage = 80.0;
};

// Q_CLASSINFO sets the interface name seen on the bus; without it Qt would make one up from the
// class name. The property has no notify signal, so writing the field tells no one and the test
// has to announce the change itself.
class PowerProfiles : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_PROPERTY(QString ActiveProfile MEMBER activeProfile)

public:
    QString activeProfile = QStringLiteral("balanced");
};

} // namespace

// The order of the tests matters: Qt Test runs them as declared, and the one without UPower must
// come before the one that registers it on the same bus. The two service objects are members, so
// they outlive their registration.
class DeviceDBusTest : public QObject {
    Q_OBJECT

    QProcess bus_;
    QString address_;
    DisplayDevice device_;
    PowerProfiles profiles_;

    // Announces a change of the object's properties the way the services do.
    void announce(const QString &path, const QString &interface, const QVariantMap &changed) {
        // The signal carries the interface, the changed values and a list of properties that are
        // invalid without a new value, here empty.
        QDBusMessage signal =
            QDBusMessage::createSignal(path, propertiesInterface, QStringLiteral("PropertiesChanged"));
        signal << interface << changed << QStringList();
        QVERIFY(services().send(signal));
    }
    // Looks up the connection opened by initTestCase by its name. It is separate from the system
    // bus connection, so the source talks to these services as it would to another process.
    QDBusConnection services() const { return QDBusConnection(QStringLiteral("services")); }

private slots:
    void initTestCase() {
        // The session configuration lets any client own any service name, which the system one
        // does not. Without forking, the daemon stays a direct child that kill() can reach.
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address")});
        // A machine without the daemon skips the tests; a daemon that starts but gives no address
        // fails them.
        if (!bus_.waitForStarted(TestSupport::eventWaitMs))
            QSKIP("no dbus-daemon to stand in for the system bus");
        QVERIFY(bus_.waitForReadyRead(TestSupport::eventWaitMs));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
        // Before the first use of the system bus in this process.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
        // The first call opens the shared connection and reads the address from the environment at
        // that moment; a later change of the variable would have no effect.
        QVERIFY(QDBusConnection::systemBus().isConnected());
        QVERIFY(QDBusConnection::connectToBus(address_, QStringLiteral("services")).isConnected());
    }
    void cleanupTestCase() {
        // The connection is closed before its daemon is killed, and the wait ends the process
        // before the QProcess is destroyed.
        QDBusConnection::disconnectFromBus(QStringLiteral("services"));
        bus_.kill();
        bus_.waitForFinished(5000);
    }

    void withoutUPowerTheFilesAreRead() {
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("BAT0"));
        // The file object ends with each pass, which closes and flushes it, so both files are
        // complete before the source is created.
        for (const auto &[name, value] : {std::pair{"type", "Battery"}, std::pair{"capacity", "42"}}) {
            QFile file(root.filePath(QStringLiteral("BAT0/") + QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(value);
        }
        SystemPowerSource::Options options;
        options.powerSupplyRoot = root.path();
        // This clock is never advanced, so the first reading must arrive without waiting for an
        // interval.
        options.clock = std::make_shared<Platform::ManualClock>();
        SystemPowerSource source(options);
        // The capacity of 42 becomes 0.42, and without a power profile service low power counts as
        // off.
        QTRY_COMPARE_WITH_TIMEOUT(source.reading(), (PowerReading{0.42f, false}), TestSupport::eventWaitMs);
    }

    void upowerAndThePowerSaverProfileAreFollowed() {
        // The objects are registered before the service names, so whoever sees a name appear also
        // finds its object.
        QVERIFY(services().registerObject(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"),
                                          &device_, QDBusConnection::ExportAllProperties));
        QVERIFY(services().registerService(QStringLiteral("org.freedesktop.UPower")));
        QVERIFY(services().registerObject(QStringLiteral("/net/hadess/PowerProfiles"), &profiles_,
                                          QDBusConnection::ExportAllProperties));
        QVERIFY(services().registerService(QStringLiteral("net.hadess.PowerProfiles")));

        // With default options the source uses the system bus, which the environment variable has
        // pointed at the private daemon.
        SystemPowerSource source;
        int changes = 0;
        auto subscription = source.changes().subscribe(this, [&](const std::monostate &) { ++changes; });
        QTRY_COMPARE_WITH_TIMEOUT(source.reading(), (PowerReading{0.8f, false}), TestSupport::eventWaitMs);

        // The field is changed along with the signal, so the source gets 15 whether it takes the
        // value from the signal or asks for it again.
        device_.percentage = 15.0;
        announce(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"),
                 QStringLiteral("org.freedesktop.UPower.Device"), {{QStringLiteral("Percentage"), 15.0}});
        QTRY_COMPARE_WITH_TIMEOUT(source.reading(), (PowerReading{0.15f, false}), TestSupport::eventWaitMs);

        profiles_.activeProfile = QStringLiteral("power-saver");
        announce(QStringLiteral("/net/hadess/PowerProfiles"), QStringLiteral("net.hadess.PowerProfiles"),
                 {{QStringLiteral("ActiveProfile"), profiles_.activeProfile}});
        QTRY_COMPARE_WITH_TIMEOUT(source.reading(), (PowerReading{0.15f, true}), TestSupport::eventWaitMs);
        // Three different readings were reached: 80 %, 15 %, then 15 % with the power saver. Only
        // a minimum is checked because steps in between may announce more.
        QTRY_VERIFY_WITH_TIMEOUT(changes >= 3, TestSupport::eventWaitMs);

        // Unplugging the battery of a machine on mains: the level becomes unknown.
        device_.isPresent = false;
        announce(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"),
                 QStringLiteral("org.freedesktop.UPower.Device"), {{QStringLiteral("IsPresent"), false}});
        // The percentage is still 15 on the device, but without a battery it must not be reported.
        // The power saver state stays as it was.
        QTRY_COMPARE_WITH_TIMEOUT(source.reading(), (PowerReading{std::nullopt, true}),
                                  TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(DeviceDBusTest)
#include "DeviceDBusTest.moc"
