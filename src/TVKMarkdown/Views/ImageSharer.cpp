#include "TVKMarkdown/Views/ImageSharer.h"

#include <QQmlEngine>

namespace TVKMarkdown {

namespace {
// The engine's dynamic property that holds the sharer.
constexpr const char *providedSharer = "tvkImageSharer";
} // namespace

void provideImageSharer(QQmlEngine &engine, ImageSharer sharer) {
    engine.setProperty(providedSharer, QVariant::fromValue(std::move(sharer)));
}

ImageSharer imageSharerOf(const QObject *object) {
    const QQmlEngine *engine = qmlEngine(object);
    return engine ? engine->property(providedSharer).value<ImageSharer>() : ImageSharer();
}

} // namespace TVKMarkdown
