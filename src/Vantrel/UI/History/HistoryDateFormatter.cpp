#include "Vantrel/UI/History/HistoryDateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/udisplaycontext.h>

#include <stdexcept>

namespace Vantrel {

namespace {

const icu::Locale &usEnglish() {
    static const icu::Locale locale("en_US");
    return locale;
}

icu::UnicodeString toIcu(const QString &text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text) {
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

void check(UErrorCode status, const char *what) {
    if (U_FAILURE(status))
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// Whole months from `from` to `to` (to >= from) as a calendar counts them: one month from the 31st
// of January is reached on the last day of February at the earliest.
int monthsBetween(QDate from, QDate to) {
    int months = (to.year() - from.year()) * 12 + to.month() - from.month();
    if (months > 0 && from.addMonths(months) > to)
        --months;
    return months;
}

} // namespace

HistoryDateFormatter::HistoryDateFormatter(const QTimeZone &zone) {
    // The zone goes to ICU by its id, so the dates are the ones the user's calendar shows whatever the
    // process's default zone is.
    std::unique_ptr<icu::TimeZone> icuZone(
        icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(zone.id()))));
    UErrorCode status = U_ZERO_ERROR;
    calendar_.reset(icu::Calendar::createInstance(icuZone.release(), usEnglish(), status));
    check(status, "calendar");
    status = U_ZERO_ERROR;
    relative_ = std::make_unique<icu::RelativeDateTimeFormatter>(
        usEnglish(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    check(status, "relative date formatter");
}

HistoryDateFormatter::~HistoryDateFormatter() = default;

QDate HistoryDateFormatter::localDate(Tarvik::Instant instant) const {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(UDate(instant.unixSeconds() * 1000.0), status);
    const int year = calendar_->get(UCAL_EXTENDED_YEAR, status);
    const int month = calendar_->get(UCAL_MONTH, status) + 1;
    const int day = calendar_->get(UCAL_DATE, status);
    if (U_FAILURE(status))
        return {};
    return QDate(year, month, day);
}

QString HistoryDateFormatter::sectionTitle(QDate date, QDate today) const {
    const qint64 days = date.daysTo(today);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    if (days >= -1 && days <= 1) {
        const UDateDirection direction = days == 1   ? UDAT_DIRECTION_LAST
                                         : days == 0 ? UDAT_DIRECTION_THIS
                                                     : UDAT_DIRECTION_NEXT;
        relative_->format(direction, UDAT_ABSOLUTE_DAY, text, status);
        return U_FAILURE(status) ? QString() : fromIcu(text);
    }
    // A date in the future (a clock set wrong) mirrors one in the past.
    const bool past = days > 0;
    const QDate earlier = past ? date : today;
    const QDate later = past ? today : date;
    const qint64 span = past ? days : -days;
    const int months = monthsBetween(earlier, later);
    const double sign = past ? -1.0 : 1.0;
    if (months >= 12)
        relative_->format(sign * (months / 12), UDAT_REL_UNIT_YEAR, text, status);
    else if (months >= 1)
        relative_->format(sign * months, UDAT_REL_UNIT_MONTH, text, status);
    else if (span >= 7)
        relative_->format(sign * double(span / 7), UDAT_REL_UNIT_WEEK, text, status);
    else
        relative_->format(sign * double(span), UDAT_REL_UNIT_DAY, text, status);
    return U_FAILURE(status) ? QString() : fromIcu(text);
}

} // namespace Vantrel
