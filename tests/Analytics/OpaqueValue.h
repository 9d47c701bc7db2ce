#pragma once
// A property value of a type the analytics coding does not know, which it must leave out.
#include <QMetaType>

namespace AnalyticsTestSupport {
struct Opaque {
    int value = 0;
};
} // namespace AnalyticsTestSupport

Q_DECLARE_METATYPE(AnalyticsTestSupport::Opaque)
