#pragma once
// What the app tells about each model category: the icon and accent colour that mark it in the
// selector, and the title, subtitle and feature rows of its details. A category the app does not
// know gets the error texts, with neither icon nor rows.
#include "Tarvik/Model.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace Vantrel {

struct ModelFeature {
    QString title; // also the row's identity
    QString subtitle;
    QString symbol;
    bool operator==(const ModelFeature &) const = default;
};

struct ModelDetails {
    QString icon;        // image name, empty for none
    QString accentColor; // named colour, empty for none
    QString title;
    QString subtitle;
    QList<ModelFeature> features; // each drawn in the accent colour

    // {icon, accentColor, title, subtitle, features: [{title, subtitle, symbol}]}, for the views.
    QVariantMap toVariant() const;
};

ModelDetails modelDetails(Tarvik::ModelCategory::CategoryType type);

} // namespace Vantrel
