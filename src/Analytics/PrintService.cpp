#include "Analytics/PrintService.h"

#include <QDebug>

namespace Analytics {

void PrintService::track(const QString &event, const std::optional<AnalyticsProperties> &properties) {
    QString map;
    QDebug(&map).nospace() << properties.value_or(AnalyticsProperties());
    const QByteArray line = ("[Analytics] Tracked " + event + ", properties: " + map + "\n").toUtf8();
    // One write per line, so lines from several threads do not interleave.
    std::fputs(line.constData(), out_);
    std::fflush(out_);
}

} // namespace Analytics
