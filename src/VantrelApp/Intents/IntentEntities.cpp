/*
 * Turns the models the service fetches into entities, either those asked for by slug or the whole
 * list, while message lookups come back empty.
 */
#include "VantrelApp/Intents/IntentEntities.h"

namespace VantrelApp {

QCoro::Task<QList<ModelEntity>> ModelQuery::entities(QStringList ids) const {
    // Held in the coroutine's frame, so the service outlives the fetch even if the query is
    // destroyed meanwhile.
    const auto service = intentService_;
    const QList<Vantrel::SendableModel> models = co_await service->fetchDefaultModels();
    QList<ModelEntity> found;
    for (const Vantrel::SendableModel &model : models) {
        // An unknown id is left out without an error.
        if (ids.contains(model.slug, Qt::CaseSensitive))
            found.append(ModelEntity{model.slug, model.title});
    }
    co_return found;
}

QCoro::Task<QList<ModelEntity>> ModelQuery::suggestedEntities() const {
    const auto service = intentService_;
    const QList<Vantrel::SendableModel> models = co_await service->fetchDefaultModels();
    QList<ModelEntity> entities;
    for (const Vantrel::SendableModel &model : models)
        entities.append(ModelEntity{model.slug, model.title});
    co_return entities;
}

QCoro::Task<QList<MessageEntity>> MessageQuery::entities(QStringList) const {
    co_return {};
}

} // namespace VantrelApp
