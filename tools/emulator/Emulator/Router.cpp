/*
 * Keeps routes in the order they were added and finds the first one that fits a method and path,
 * by comparing segments one by one.
 */
#include "Emulator/Router.h"

#include <QUrl>

namespace Emulator {

void Router::add(const QString &name, const QByteArray &method, const QString &pattern, Access access,
                 Service service, RouteHandler handler) {
    m_routes.append(
        {name, method, pattern.split(u'/', Qt::SkipEmptyParts), access, service, std::move(handler)});
}

// Empty segments are skipped, so /a//b/ equals /a/b. The returned route points into m_routes and
// holds only until the next add().
Router::Result Router::find(const QByteArray &method, const QString &path) const {
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    Result result;
    for (const Route &route : m_routes) {
        if (route.segments.size() != segments.size())
            continue;
        RouteMatch match{route.name, {}};
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            const QString &expected = route.segments[i];
            // Decoding happens after the split, so x%2Fy stays one segment and yields x/y; literal
            // segments are compared undecoded.
            if (expected.startsWith(u'{') && expected.endsWith(u'}'))
                match.params.insert(expected.mid(1, expected.size() - 2),
                                    QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                matches = expected == segments[i];
        }
        if (!matches)
            continue;
        if (route.method != method) {
            // The search goes on, as a later route may have the same path with the right method.
            result.pathKnown = true;
            continue;
        }
        result.route = &route;
        result.match = std::move(match);
        return result;
    }
    return result;
}

} // namespace Emulator
