#pragma once
// Scenario files: the knobs as JSON, so a demo or a test can start the emulator in a given mood.
// Unknown keys and wrong types are errors: a typo must not silently leave a knob unset.
#include "Emulator/Knobs.h"

#include <QJsonObject>

namespace Emulator {

class Scenario {
public:
    // Applies the scenario on top of the given knobs; returns the first problem, or empty on success
    // (the knobs are then unchanged).
    static QString apply(const QJsonObject &scenario, Knobs &knobs);
    static QString load(const QString &path, Knobs &knobs);
};

} // namespace Emulator
