#include "Tarvik/ModelsProvider.h"

namespace Tarvik {

ModelsProviderError::ModelsProviderError(Kind kind)
    : Error("no models available")
    , kind_(kind) {}

ModelsProvider::ModelsProvider(std::shared_ptr<API::API> api)
    : api_(std::move(api)) {}

QCoro::Task<ModelsProvider::Lists> ModelsProvider::fetchLists(std::shared_ptr<API::API> api,
                                                              bool historyAndTrainingDisabled,
                                                              std::stop_token stop) {
    const API::ModelsResponse response = co_await api->models(historyAndTrainingDisabled, std::move(stop));
    Lists lists;
    for (const auto &model : response.models)
        lists.models.append(Model::from(model));
    for (const auto &category : response.categories.value_or(QList<API::ModelsResponseCategory>{}))
        lists.categories.append(ModelCategory::from(category));
    co_return lists;
}

QCoro::Task<ModelsProvider::Lists> ModelsProvider::sharedFetch(bool historyEnabled) {
    if (fetchTask_) {
        const Platform::SharedTask<Lists> running = *fetchTask_;
        co_return co_await running.wait();
    }
    // The operation holds the client, not the provider, so it runs to its end whatever its waiters do.
    auto fetch = [api = api_, historyEnabled](std::stop_token stop) {
        return fetchLists(api, !historyEnabled, std::move(stop));
    };
    const auto started = Platform::SharedTask<Lists>::start(fetch);
    fetchTask_ = started;
    std::exception_ptr failure;
    Lists lists;
    try {
        lists = co_await started.wait();
    } catch (...) {
        failure = std::current_exception();
    }
    fetchTask_.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return lists;
}

QCoro::Task<void> ModelsProvider::fetchModels(bool historyEnabled) {
    const Lists lists = co_await sharedFetch(historyEnabled);
    models_.set(lists.models);
    categories_.set(lists.categories);
    defaultModel_.set(Tarvik::defaultModel(lists.models, lists.categories));
}

QCoro::Task<Model> ModelsProvider::requireDefaultModel(bool historyEnabled) {
    if (models_.get().isEmpty())
        co_await fetchModels(historyEnabled);
    const std::optional<Model> model = Tarvik::defaultModel(models_.get(), categories_.get());
    if (!model)
        throw ModelsProviderError(ModelsProviderError::Kind::noModelsAvailable);
    co_return Model(*model);
}

} // namespace Tarvik
