/*
 * Merges two independent inputs, the battery level and the power-saving mode, into one reading.
 * The constructor subscribes to D-Bus property changes and then asks for the current values;
 * replies and signals arrive later through the event loop. Without a bus connection, or when the
 * display device answers with an error, a coroutine polls the battery files on a worker instead.
 * Whatever the route, a new value goes through update(), which stores it and signals a real
 * change.
 */
#include "Platform/Device/SystemPowerSource.h"

#include "Platform/Async/Worker.h"
#include "Platform/Device/SysfsBattery.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace Platform::Device {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");

// The power-profiles daemon answers under its older name on some systems, its newer on others.
struct ProfilesService {
    QString service;
    QString path;
    QString interface;
};
const ProfilesService profilesServices[] = {
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles"),
     QStringLiteral("net.hadess.PowerProfiles")},
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
     QStringLiteral("/org/freedesktop/UPower/PowerProfiles"),
     QStringLiteral("org.freedesktop.UPower.PowerProfiles")},
};

constexpr uint upowerBatteryType = 2;

// A map without the property gives false, the same as any other profile.
bool isPowerSaver(const QVariantMap &properties) {
    return properties.value(QStringLiteral("ActiveProfile")).toString() == QStringLiteral("power-saver");
}

} // namespace

std::optional<float> batteryLevelFromUPower(const QVariantMap &displayDevice) {
    // Missing properties convert to false and 0, so an empty map yields no level.
    if (!displayDevice.value(QStringLiteral("IsPresent")).toBool() ||
        displayDevice.value(QStringLiteral("Type")).toUInt() != upowerBatteryType)
        return std::nullopt;
    bool ok = false;
    const double percentage = displayDevice.value(QStringLiteral("Percentage")).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // 57 percent becomes 0.57.
    return float(std::clamp(percentage / 100.0, 0.0, 1.0));
}

SystemPowerSource::SystemPowerSource(Options options)
    : options_(std::move(options)) {
    // Filled in before anything can start the polling, which calls the clock without checking it.
    if (!options_.clock)
        options_.clock = std::make_shared<Platform::SystemClock>();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        // With no bus there is no profile to read either, so lowPowerMode keeps its default of
        // false.
        followFiles();
        return;
    }
    // Subscribing comes before the first read, so that a change made while the read is under way
    // still brings a signal.
    bus.connect(upowerService, displayDevicePath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                this, SLOT(onDisplayDeviceChanged(QString, QVariantMap, QStringList)));
    readDisplayDevice();
    // Both names are followed, since which of them answers is not known here.
    for (const ProfilesService &profiles : profilesServices) {
        bus.connect(profiles.service, profiles.path, propertiesInterface, QStringLiteral("PropertiesChanged"),
                    this, SLOT(onProfilesChanged(QString, QVariantMap, QStringList)));
        readProfiles(profiles.service, profiles.path, profiles.interface);
    }
}

SystemPowerSource::SystemPowerSource()
    : SystemPowerSource(Options{}) {}

SystemPowerSource::~SystemPowerSource() = default;

namespace {
// Asks for every property of interface at path; answer gets the reply (an error reply too).
template <typename F>
void getAll(QObject *context, const QString &service, const QString &path, const QString &interface,
            F answer) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("GetAll"));
    call << interface;
    // The context owns the watcher and also guards the connection: when the power source is
    // destroyed before the reply comes, the answer, which holds a bare this, does not run.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, answer = std::move(answer)]() mutable {
                         const QDBusPendingReply<QVariantMap> reply = *watcher;
                         // Deletion waits for the event loop, because this code runs inside the
                         // watcher's own signal.
                         watcher->deleteLater();
                         answer(reply);
                     });
}
} // namespace

void SystemPowerSource::readDisplayDevice() {
    getAll(this, upowerService, displayDevicePath, deviceInterface,
           [this](const QDBusPendingReply<QVariantMap> &reply) {
               if (reply.isError()) {
                   // An error reply leaves the reading as it is until the first file read
                   // completes.
                   followFiles();
                   return;
               }
               // Starts from the current reading, so that a battery reply keeps the power-saving
               // mode that arrived on its own. The two profile handlers do the same for the
               // battery level.
               PowerReading next = reading_;
               next.batteryLevel = batteryLevelFromUPower(reply.value());
               update(next);
           });
}

void SystemPowerSource::readProfiles(const QString &service, const QString &path, const QString &interface) {
    getAll(this, service, path, interface, [this](const QDBusPendingReply<QVariantMap> &reply) {
        // An error is expected from a name that no daemon owns; ignoring it keeps the value that
        // the other name may have delivered.
        if (reply.isError())
            return;
        PowerReading next = reading_;
        next.lowPowerMode = isPowerSaver(reply.value());
        update(next);
    });
}

// The signal belongs to the object, not to one interface, hence the check of the interface name.
void SystemPowerSource::onDisplayDeviceChanged(const QString &interface, const QVariantMap &,
                                               const QStringList &) {
    // A change names only the properties that changed: read the whole device again, so that the
    // level always comes from one consistent set.
    if (interface == deviceInterface)
        readDisplayDevice();
}

void SystemPowerSource::onProfilesChanged(const QString &, const QVariantMap &changed, const QStringList &) {
    // Without this check, a change of some other property would read as power saving switched off.
    if (!changed.contains(QStringLiteral("ActiveProfile")))
        return;
    PowerReading next = reading_;
    next.lowPowerMode = isPowerSaver(changed);
    update(next);
}

void SystemPowerSource::followFiles() {
    // Each failed read of the display device leads here, and a second poll beside the first would
    // only double the file reads.
    if (filePoll_.isRunning())
        return;
    filePoll_ =
        Platform::TaskHandle::start([this](std::stop_token stop) { return pollFiles(std::move(stop)); });
}

// Reads the level, publishes it, sleeps for the interval and starts over. The source may be
// destroyed at either co_await, so after each one self is tested before a member is touched.
QCoro::Task<void> SystemPowerSource::pollFiles(std::stop_token stop) {
    QPointer<SystemPowerSource> self(this);
    // Clock and interval are copied into the coroutine, so the sleep does not depend on options_
    // staying alive.
    const auto clock = options_.clock;
    const auto interval = options_.fallbackInterval;
    // Captures the path by value: the worker thread touches no member of this object.
    auto read = [root = options_.powerSupplyRoot] { return readSysfsBatteryLevel(root); };
    for (;;) {
        const std::optional<float> level = co_await Platform::onWorker(read);
        if (!self || stop.stop_requested())
            co_return;
        // Taken after the await, not before it, so that a profile change that came in during the
        // file read is not overwritten.
        PowerReading next = reading_;
        next.batteryLevel = level;
        update(next);
        co_await clock->sleep(interval, stop);
        if (!self)
            co_return;
    }
}

void SystemPowerSource::update(PowerReading reading) {
    // Repeated values end here. A first answer of no battery and no power saving equals the
    // default reading, so it sends no signal.
    if (reading == reading_)
        return;
    // Stored before the signal, so that a subscriber who calls reading() in response gets the new
    // values.
    reading_ = reading;
    changes_.send({});
}

} // namespace Platform::Device
