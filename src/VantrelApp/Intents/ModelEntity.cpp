/*
 * Gives an optional model as text, "nil" for none.
 */
#include "VantrelApp/Intents/ModelEntity.h"

namespace VantrelApp {

QString ModelEntity::describe(const std::optional<ModelEntity> &entity) {
    if (!entity)
        return QStringLiteral("nil");
    // Both values go in at one pass, so a "%2" inside a slug stays as it is.
    return QStringLiteral("ModelEntity(slug: %1, name: %2)").arg(entity->slug, entity->name);
}

} // namespace VantrelApp
