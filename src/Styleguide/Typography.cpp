/*
 * Holds the one text scale and derives sizes and fonts from it on each read, so a change needs no
 * more than the new number and one signal for QML to read them again.
 */
#include "Styleguide/Typography.h"

#include "Platform/Async/MainThread.h"
#include "Styleguide/Fonts.h"

#include <QQmlEngine>

#include <algorithm>

namespace Styleguide {

Typography *Typography::shared() {
    Platform::assertMainThread("Typography::shared");
    static Typography *const instance = new Typography;
    return instance;
}

Typography *Typography::create(QQmlEngine *, QJSEngine *) {
    Typography *instance = shared();
    // Keeps the engine from owning, and so deleting, the instance that C++ callers share.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void Typography::setTextScale(double scale) {
    // NaN would pass through clamp() unchanged, so non-finite scales become 1 first; 5 becomes 3
    // and 0.1 becomes 0.5.
    scale = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.5, 3.0);
    // Compared after clamping, so asking for 5 when the scale is 3 emits nothing.
    if (scale == textScale_)
        return;
    textScale_ = scale;
    emit textScaleChanged();
}

QString Typography::sansFamily() const {
    return mappedFamily(QLatin1String(sansCustomFamily));
}

QString Typography::serifFamily() const {
    return mappedFamily(QLatin1String(serifCustomFamily));
}

QVariantMap Typography::kitFonts() const {
    QVariantMap fonts;
    // The qualified name is needed since this method hides the table. kitFont() searches that same
    // table, so each lookup finds a font.
    for (const KitFont &kit : Styleguide::kitFonts)
        fonts.insert(QLatin1String(kit.name), *kitFont(QString::fromLatin1(kit.name), textScale_));
    return fonts;
}

} // namespace Styleguide
