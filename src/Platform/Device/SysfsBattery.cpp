/*
 * Computes one charge level from a directory that holds one subdirectory per power supply, each
 * with small text files of one value. The small readers turn a file that is missing or does not
 * parse into an empty optional, and the main function filters the supplies, adds up what they tell
 * and picks the formula at the end.
 */
#include "Platform/Device/SysfsBattery.h"

#include <QDir>
#include <QFile>

namespace Platform::Device {

namespace {

std::optional<QByteArray> readValue(const QString &supply, const char *name) {
    QFile file(supply + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The kernel ends each value with a newline; untrimmed, the comparisons with "Battery" or "0"
    // would fail.
    return file.readAll().trimmed();
}

std::optional<double> readNumber(const QString &supply, const char *name) {
    const auto value = readValue(supply, name);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const double number = value->toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// Now and full of one battery: energy in µWh, or charge in µAh when the battery tells no energy.
std::optional<std::pair<double, double>> nowAndFull(const QString &supply) {
    // Both values must come from the same pair, and full must be above zero because it ends up in
    // the divisor.
    for (const auto &[now, full] :
         {std::pair{"energy_now", "energy_full"}, std::pair{"charge_now", "charge_full"}}) {
        const auto nowValue = readNumber(supply, now);
        const auto fullValue = readNumber(supply, full);
        if (nowValue && fullValue && *fullValue > 0)
            return std::pair{*nowValue, *fullValue};
    }
    return std::nullopt;
}

} // namespace

std::optional<float> readSysfsBatteryLevel(const QString &powerSupplyRoot) {
    double now = 0;
    double full = 0;
    double capacitySum = 0;
    int capacities = 0;
    bool allHaveEnergy = true;
    bool found = false;
    const QDir root(powerSupplyRoot);
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString supply = root.filePath(name);
        if (readValue(supply, "type") != QByteArrayLiteral("Battery"))
            continue;
        // A supply without a scope file yields an empty optional, which equals no text, so it
        // counts. The same holds for a missing "present" below.
        if (readValue(supply, "scope") == QByteArrayLiteral("Device"))
            continue;
        if (readValue(supply, "present") == QByteArrayLiteral("0"))
            continue;
        const auto energy = nowAndFull(supply);
        const auto capacity = readNumber(supply, "capacity");
        if (!energy && !capacity)
            continue;
        found = true;
        if (energy) {
            now += energy->first;
            full += energy->second;
        } else {
            // One battery without now and full values switches the whole result to the mean of
            // percentages.
            allHaveEnergy = false;
        }
        if (capacity) {
            capacitySum += *capacity / 100.0;
            ++capacities;
        }
    }
    if (!found)
        return std::nullopt;
    // Dividing the sums weighs each battery by its size: 30 of 50 and 5 of 20 give 35 / 70 = 0.5,
    // where the mean of the two ratios would be 0.425. The clamp covers a now value above full.
    if (allHaveEnergy)
        return float(std::clamp(now / full, 0.0, 1.0));
    if (capacities == 0)
        return std::nullopt;
    return float(std::clamp(capacitySum / capacities, 0.0, 1.0));
}

} // namespace Platform::Device
