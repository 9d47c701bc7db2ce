#pragma once
// The ids of a list of plug-ins, in order, for comparing lists in one line.
#include "Tarvik/Plugin.h"

#include <QStringList>

namespace TarvikTest {

inline QStringList pluginIds(const QList<Tarvik::Plugin> &plugins) {
    QStringList out;
    for (const Tarvik::Plugin &plugin : plugins)
        out.append(plugin.id);
    return out;
}

} // namespace TarvikTest
