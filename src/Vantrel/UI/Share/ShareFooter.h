#pragma once
// The line under a shared picture: the day in US English, month name, day, comma, four-digit year,
// whatever the system's language and region ("June 5, 2023 · Vantrel for iOS"). Qt's long date form
// would add the weekday. Pure; any thread.
#include <QDateTime>
#include <QString>

namespace Vantrel {

QString shareFooterText(const QDateTime &now);

} // namespace Vantrel
