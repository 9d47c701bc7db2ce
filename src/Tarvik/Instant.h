#pragma once
// A point in time as the conversation files count it: seconds since 2001-01-01T00:00:00Z, kept as a
// double so that a value read from a file is written back bit for bit. QDateTime would round it to
// milliseconds.
#include <QDateTime>

#include <compare>

namespace Tarvik {

struct Instant {
    // Seconds from 1970-01-01 to 2001-01-01.
    static constexpr double referenceDateOffset = 978307200.0;
    // 0001-01-01T00:00:00Z, the date of a message that carries no create time.
    static constexpr double distantPastSeconds = -63114076800.0;

    double secondsSinceReferenceDate = 0;

    static Instant now() { return fromUnixSeconds(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0); }
    static Instant fromUnixSeconds(double seconds) { return {seconds - referenceDateOffset}; }
    static Instant fromDateTime(const QDateTime &dateTime) {
        return fromUnixSeconds(double(dateTime.toMSecsSinceEpoch()) / 1000.0);
    }
    static Instant distantPast() { return {distantPastSeconds}; }

    double unixSeconds() const { return secondsSinceReferenceDate + referenceDateOffset; }

    auto operator<=>(const Instant &) const = default;
};

} // namespace Tarvik
