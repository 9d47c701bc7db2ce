#pragma once
// Names the date sections of the history list in US English, as a sentence starts ("Today",
// "Yesterday", "2 days ago", "Last week", "3 months ago"). The unit comes from local calendar dates
// in the given zone, never from elapsed time, so a conversation of two calendar days ago reads
// "2 days ago" even when it is only 30 hours old. Building the first formatters loads the locale's
// data, which is expensive; later ones cost little. One thread at a time: a worker that titles
// sections makes its own.
#include "Tarvik/Instant.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class Calendar;
class RelativeDateTimeFormatter;
U_NAMESPACE_END

namespace Vantrel {

class HistoryDateFormatter {
public:
    explicit HistoryDateFormatter(const QTimeZone &zone);
    ~HistoryDateFormatter();
    HistoryDateFormatter(const HistoryDateFormatter &) = delete;
    HistoryDateFormatter &operator=(const HistoryDateFormatter &) = delete;

    // The calendar date of an instant in the formatter's zone.
    QDate localDate(Tarvik::Instant instant) const;
    // The title of a section of the local date `date`, seen from the local date `today`: the day's
    // name for today, yesterday and tomorrow, else the distance in the largest calendar unit that is
    // at least one (days below a week, then weeks, months, years).
    QString sectionTitle(QDate date, QDate today) const;

private:
    std::unique_ptr<U_ICU_NAMESPACE::Calendar> calendar_;
    std::unique_ptr<U_ICU_NAMESPACE::RelativeDateTimeFormatter> relative_;
};

} // namespace Vantrel
