/*
 * Visits the variant so that the type of the held enum selects the catalogue supplying label and
 * text.
 */
#include "Analytics/AnalyticsEvent.h"

namespace Analytics {

QString AnalyticsEvent::name() const {
    return std::visit(
        [](auto event) {
            using Event = decltype(event);
            return QStringLiteral("iOS: ") + QLatin1String(EventCatalogue<Event>::label) +
                   QStringLiteral(": ") + rawValue(event);
        },
        case_);
}

} // namespace Analytics
