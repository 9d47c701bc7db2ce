#pragma once
// The desktop's power source. The battery comes from UPower's display device (the charge of every
// system battery together) and the power-saving mode from the power-profiles daemon's active
// profile ("power-saver"), both over the system D-Bus, read at start and followed through their
// property-change signals. Without UPower the kernel's power-supply files are read instead, again
// at each interval; with neither, the level stays unknown. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Device/PowerSource.h"
#include "Platform/Reactive/EventStream.h"

#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace Platform::Device {

// The display device's charge: its "Percentage" scaled to 0.0 to 1.0, when it is present and a
// battery ("Type" 2); nothing otherwise (a machine on mains power only has a display device too).
std::optional<float> batteryLevelFromUPower(const QVariantMap &displayDevice);

class SystemPowerSource final : public QObject, public PowerSource {
    Q_OBJECT
public:
    struct Options {
        // Where the kernel lists its power supplies.
        QString powerSupplyRoot = QStringLiteral("/sys/class/power_supply");
        // How often the files are read again while they stand in for UPower.
        std::chrono::milliseconds fallbackInterval{30'000};
        // What that interval waits on; nullptr: the system clock.
        std::shared_ptr<Platform::Clock> clock;
    };

    explicit SystemPowerSource(Options options);
    SystemPowerSource();
    ~SystemPowerSource() override;

    PowerReading reading() const override { return reading_; }
    Platform::Publisher<std::monostate> changes() const override { return changes_.publisher(); }

private Q_SLOTS:
    void onDisplayDeviceChanged(const QString &interface, const QVariantMap &changed,
                                const QStringList &invalidated);
    void onProfilesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    void readDisplayDevice();
    void readProfiles(const QString &service, const QString &path, const QString &interface);
    void followFiles();
    QCoro::Task<void> pollFiles(std::stop_token stop);
    void update(PowerReading reading);

    Options options_;
    PowerReading reading_;
    Platform::EventStream<std::monostate> changes_;
    Platform::TaskHandle filePoll_;
};

} // namespace Platform::Device
