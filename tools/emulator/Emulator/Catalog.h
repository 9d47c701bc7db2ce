#pragma once
// The fixed offer of the emulated service: the models the account may use, their categories, and the
// plug-ins of the store.
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace Emulator {

class Catalog {
public:
    static QJsonArray models();
    static QJsonArray categories();
    static QStringList modelSlugs();
    static QString defaultModel();
    // Plug-ins as the store lists them, without the user's settings.
    static QList<QJsonObject> plugins();
};

} // namespace Emulator
