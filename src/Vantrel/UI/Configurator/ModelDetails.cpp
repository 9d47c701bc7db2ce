/*
 * Holds the fixed texts, icon names and colour names for each category type, and converts an entry
 * to the nested map that views read. modelDetails builds a new value on each call and toVariant
 * copies it into variants, so no state is shared between callers.
 */
#include "Vantrel/UI/Configurator/ModelDetails.h"

#include <QVariantList>

namespace Vantrel {

using Type = Tarvik::ModelCategory::CategoryType;

// The keys are a contract with the views: renaming one compiles here but leaves the view reading
// undefined. Rows keep the order of features, and an entry without features still has the key,
// with an empty list.
QVariantMap ModelDetails::toVariant() const {
    QVariantList rows;
    for (const ModelFeature &feature : features) {
        rows.append(QVariantMap{
            {QStringLiteral("title"), feature.title},
            {QStringLiteral("subtitle"), feature.subtitle},
            {QStringLiteral("symbol"), feature.symbol},
        });
    }
    return {
        {QStringLiteral("icon"), icon},     {QStringLiteral("accentColor"), accentColor},
        {QStringLiteral("title"), title},   {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("features"), rows},
    };
}

ModelDetails modelDetails(Type type) {
    // There is no default label, so a compiler can warn about a new category; until it gets a case
    // of its own, it ends in the error entry below the switch.
    switch (type) {
    case Type::qrm3_5:
        // Feature rows are filled by position as title, subtitle, symbol. All three are strings,
        // so swapping two of them still compiles.
        return {
            .icon = QStringLiteral("QRM35Icon"),
            .accentColor = QStringLiteral("AccentQRM35"),
            .title = QStringLiteral("QRM-3.5"),
            .subtitle = QStringLiteral("Our fastest model, great for everyday tasks."),
            .features =
                {
                    {QStringLiteral("Built for speed"),
                     QStringLiteral("QRM-3.5 replies rapidly, giving you answers without a wait."),
                     QStringLiteral("hare.fill")},
                    {QStringLiteral("Near-unlimited use"),
                     QStringLiteral("Usage caps aren\u2019t frequently applied to QRM-3.5."),
                     QStringLiteral("chart.bar.fill")},
                },
        };
    case Type::qrm4:
        return {
            .icon = QStringLiteral("QRM4Icon"),
            .accentColor = QStringLiteral("AccentQRM4"),
            .title = QStringLiteral("QRM-4"),
            .subtitle =
                QStringLiteral("Our most powerful model, capable of advanced reasoning and creativity."),
            .features =
                {
                    {QStringLiteral("Built for quality"),
                     QStringLiteral("QRM-4 excels at a diverse range of personal and work tasks."),
                     QStringLiteral("sparkle")},
                    {QStringLiteral("Limited use"),
                     QStringLiteral("Usage caps for QRM-4 are reset regularly."),
                     QStringLiteral("clock.arrow.2.circlepath")},
                },
        };
    case Type::unknown:
        break;
    }
    return {.icon = {},
            .accentColor = {},
            .title = QStringLiteral("Error"),
            .subtitle = QStringLiteral("Something went wrong, try again later."),
            .features = {}};
}

} // namespace Vantrel
