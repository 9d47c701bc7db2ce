#pragma once
// The fixed offer of the emulated service: the models the account may use, their categories, and the
// plug-ins of the store.
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

namespace Emulator {

class Catalog {
public:
    static QJsonArray models();
    static QJsonArray categories();
    static QStringList modelSlugs();
    // What a reply may be asked of: the listed models and the service's long-standing default,
    // which clients send for a conversation whose model was never chosen but which is not listed.
    static QStringList acceptedModelSlugs();
    static QString defaultModel();
    // Plug-ins as the store lists them, without the user's settings: the fixed ones, then generated
    // ones. Their logos lie on the image host of origin (LogoImages), one of them without a logo.
    static QList<QJsonObject> plugins(const QUrl &origin, int generated = 0);
};

} // namespace Emulator
