/*
 * Fetches models and categories through the API client and publishes them, with the default model
 * derived from them, in a state shared by its coroutines. Callers that arrive while a request is
 * running wait for that request instead of starting another. The coroutines hold the state and the
 * client by shared pointer, so they do not need the provider once started.
 */
#include "Tarvik/ModelsProvider.h"
#include "API/API.h"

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

QCoro::Task<ModelsProvider::Lists> ModelsProvider::sharedFetch(std::shared_ptr<State> state,
                                                               std::shared_ptr<API::API> api,
                                                               bool historyEnabled) {
    if (state->fetchTask) {
        // The handle is copied because the caller that started the fetch resets state->fetchTask
        // while others may still be waiting on it.
        const Platform::SharedTask<Lists> running = *state->fetchTask;
        co_return co_await running.wait();
    }
    // The operation holds the client, not the provider, so it runs to its end whatever its waiters do.
    auto fetch = [api, historyEnabled](std::stop_token stop) {
        // The flag is inverted here: historyEnabled true is sent as historyAndTrainingDisabled
        // false.
        return fetchLists(api, !historyEnabled, std::move(stop));
    };
    const auto started = Platform::SharedTask<Lists>::start(fetch);
    // Stored before the wait below, so that callers arriving during the wait find it.
    state->fetchTask = started;
    std::exception_ptr failure;
    Lists lists;
    try {
        lists = co_await started.wait();
    } catch (...) {
        // The exception is kept until the task has been cleared. Otherwise a failed task would
        // stay in the state and every later call would join it and fail again.
        failure = std::current_exception();
    }
    state->fetchTask.reset();
    if (failure)
        std::rethrow_exception(failure);
    co_return lists;
}

QCoro::Task<void> ModelsProvider::fetchInto(std::shared_ptr<State> state, std::shared_ptr<API::API> api,
                                            bool historyEnabled) {
    // A failed fetch throws here, before any of the three values is set, so the earlier lists stay
    // in place.
    const Lists lists = co_await sharedFetch(state, std::move(api), historyEnabled);
    state->models.set(lists.models);
    state->categories.set(lists.categories);
    state->defaultModel.set(Tarvik::defaultModel(lists.models, lists.categories));
}

QCoro::Task<void> ModelsProvider::fetchModels(bool historyEnabled) {
    return fetchInto(state_, api_, historyEnabled);
}

QCoro::Task<Model> ModelsProvider::requireDefaultModel(bool historyEnabled) {
    // A local copy keeps the state alive across the wait, so nothing after it reads a member of
    // the provider.
    const std::shared_ptr<State> state = state_;
    if (state->models.get().isEmpty())
        co_await fetchInto(state, api_, historyEnabled);
    const std::optional<Model> model = Tarvik::defaultModel(state->models.get(), state->categories.get());
    // Reached with no model only when the fetch succeeded but returned an empty list; a failed
    // fetch passes on its own exception.
    if (!model)
        throw ModelsProviderError(ModelsProviderError::Kind::noModelsAvailable);
    co_return Model(*model);
}

} // namespace Tarvik
