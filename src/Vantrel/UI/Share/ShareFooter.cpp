/*
 * Formats the moment's local calendar day with one fixed US English locale, built once and reused.
 */
#include "Vantrel/UI/Share/ShareFooter.h"

#include <QLocale>

namespace Vantrel {

QString shareFooterText(const QDateTime &now) {
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    return usEnglish.toString(now.toLocalTime().date(), QStringLiteral("MMMM d, yyyy")) +
           QStringLiteral(" \u00B7 Vantrel for iOS");
}

} // namespace Vantrel
