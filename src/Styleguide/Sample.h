#pragma once
// One sound level of the waveform display, with an identifier of its own, so that two samples of
// the same level are still two bars. QML takes samples as objects of id and value.
#include <QString>
#include <QVariantMap>

namespace Styleguide {

struct Sample {
    QString id;
    float value = 0; // expected in 0 to 1

    // A sample with a fresh identifier.
    static Sample make(float value);
    QVariantMap toVariant() const;
    bool operator==(const Sample &) const = default;
};

} // namespace Styleguide
