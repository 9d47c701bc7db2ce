#pragma once
// The models the signed-in account may use, their categories and the default model, fetched from the
// backend and published. Overlapping fetches share one request: a caller that arrives while one runs
// gets its lists, fetched with the history setting of the caller that started it. One provider per
// signed-in user. Main thread.
#include "Platform/Async/Error.h"
#include "Platform/Async/SharedTask.h"
#include "Platform/Reactive/Published.h"
#include "Tarvik/Model.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stop_token>

namespace API {
class API;
}

namespace Tarvik {

class ModelsProviderError : public Platform::Error {
public:
    enum class Kind {
        noModelsAvailable, // the backend allows no model for this account
    };
    explicit ModelsProviderError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class ModelsProvider {
public:
    explicit ModelsProvider(std::shared_ptr<API::API> api);

    QList<Model> models() const { return state_->models.get(); }
    Platform::Publisher<QList<Model>> modelsPublisher() const { return state_->models.publisher(); }
    QList<ModelCategory> categories() const { return state_->categories.get(); }
    Platform::Publisher<QList<ModelCategory>> categoriesPublisher() const {
        return state_->categories.publisher();
    }
    std::optional<Model> defaultModel() const { return state_->defaultModel.get(); }
    Platform::Publisher<std::optional<Model>> defaultModelPublisher() const {
        return state_->defaultModel.publisher();
    }

    // Publishes models, categories and the default model, in that order, each also when unchanged.
    // A failure passes unchanged and publishes nothing. Without history the request asks for the
    // models allowed with history and training off.
    QCoro::Task<void> fetchModels(bool historyEnabled);
    // The default model, fetching first only while no models are loaded. Throws ModelsProviderError
    // when there is none.
    QCoro::Task<Model> requireDefaultModel(bool historyEnabled);

private:
    struct Lists {
        QList<Model> models;
        QList<ModelCategory> categories;
    };

    static QCoro::Task<Lists> fetchLists(std::shared_ptr<API::API> api, bool historyAndTrainingDisabled,
                                         std::stop_token stop);
    // The published lists and the running fetch, shared with the callers that wait on it, so that a
    // caller still waiting when the provider is dropped (at logout) never touches the provider.
    struct State {
        Platform::Published<QList<Model>> models;
        Platform::Published<QList<ModelCategory>> categories;
        Platform::Published<std::optional<Model>> defaultModel{std::nullopt};
        std::optional<Platform::SharedTask<Lists>> fetchTask;
    };

    static QCoro::Task<Lists> sharedFetch(std::shared_ptr<State> state, std::shared_ptr<API::API> api,
                                          bool historyEnabled);
    static QCoro::Task<void> fetchInto(std::shared_ptr<State> state, std::shared_ptr<API::API> api,
                                       bool historyEnabled);

    std::shared_ptr<API::API> api_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace Tarvik
