/*
 * Joins the provider's models and categories with one conversation's coordinator for the selector
 * view. Published models are stored as they come, categories are narrowed by setCategories, and a
 * changed default goes to applyDefaultModel. A choice leaves through select to the coordinator;
 * selectedModel_ is written only when the coordinator publishes its model state. The view hands
 * categories back as ids or variant maps, which categoryTypeOf and categoryOf turn into types
 * again.
 */
#include "Vantrel/UI/Configurator/SegmentedModelSelectorViewModel.h"

#include "Tarvik/DomainServices.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Configurator/ModelDetails.h"

#include <algorithm>

namespace Vantrel {

using Tarvik::Model;
using Tarvik::ModelCategory;
using CategoryType = ModelCategory::CategoryType;

namespace {

// Inverts ModelCategory::id by comparing against the id of each listed type, so the id texts need
// no second table. The list is kept by hand: a new CategoryType that is missing from it would come
// back as nullopt.
std::optional<CategoryType> categoryTypeOf(const QString &id) {
    for (const CategoryType type : {CategoryType::qrm3_5, CategoryType::qrm4, CategoryType::unknown}) {
        if (ModelCategory{.categoryType = type, .humanCategoryName = {}, .defaultModelSlug = {}}.id() == id)
            return type;
    }
    return std::nullopt;
}

// categoryOf reads id, name and defaultModelSlug back from this map, so those keys must stay the
// same in both places.
QVariantMap toVariant(const ModelCategory &category) {
    const ModelDetails look = modelDetails(category.categoryType);
    return {
        {QStringLiteral("id"), category.id()},
        {QStringLiteral("name"), category.humanCategoryName},
        {QStringLiteral("defaultModelSlug"), category.defaultModelSlug},
        {QStringLiteral("icon"), look.icon},
        {QStringLiteral("accentColor"), look.accentColor},
    };
}

} // namespace

SegmentedModelSelectorViewModel::Dependencies
SegmentedModelSelectorViewModel::Dependencies::resolve(Platform::Container &container) {
    return {
        .modelsProvider = container.resolve(Tarvik::modelsProviderKey),
        .haptics = container.resolve(Platform::Haptics::hapticEngineKey),
        .settings = container.resolve(Settings::settingsKey),
        .track = *container.resolve(trackerKey),
    };
}

// The initialiser list moves both parameters into members, so the body and the segmented control
// must use dependencies_ and coordinator_. dependencies_ is declared before segmentedControl_ and
// is therefore ready when the control is made.
SegmentedModelSelectorViewModel::SegmentedModelSelectorViewModel(Dependencies dependencies,
                                                                 CoordinatorPtr coordinator, QObject *parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , coordinator_(std::move(coordinator))
    , segmentedControl_(
          new Styleguide::SegmentedControlSupport(dependencies_.haptics, dependencies_.settings, this)) {
    const auto &provider = dependencies_.modelsProvider;
    bag_ += coordinator_->modelStatePublisher().subscribe(this, [this](const Tarvik::ModelState &state) {
        if (state.model() == selectedModel_)
            return;
        selectedModel_ = state.model();
        emit selectedModelChanged();
    });
    // Consecutive defaults with one slug are one default: a refetch republishes it unchanged.
    auto lastDefault = std::make_shared<std::optional<std::optional<QString>>>();
    bag_ += provider->defaultModelPublisher().subscribe(
        this, [this, lastDefault](const std::optional<Model> &model) {
            // The outer optional of lastDefault is empty until the first value arrives; the inner
            // one is empty when there is no default. The sequence none, "a", "a", none, "a"
            // therefore applies "a" twice: the repeat is skipped, but the none in between counts
            // as a change.
            const std::optional<QString> slug = model ? std::optional(model->slug) : std::nullopt;
            if (lastDefault->has_value() && **lastDefault == slug)
                return;
            *lastDefault = slug;
            if (model)
                applyDefaultModel(*model);
        });
    // select looks slugs up in this copy, which holds all the account's models and not just those
    // behind a category.
    bag_ +=
        provider->modelsPublisher().subscribe(this, [this](const QList<Model> &models) { models_ = models; });
    // Both lists are followed together because a category's availability depends on the models as
    // well.
    bag_ += Platform::combineLatest(provider->categoriesPublisher(), provider->modelsPublisher())
                .subscribe(this, [this](const std::pair<QList<ModelCategory>, QList<Model>> &lists) {
                    setCategories(lists.first, lists.second);
                });
}

void SegmentedModelSelectorViewModel::applyDefaultModel(const Model &model) {
    // Once the conversation has begun its model is the one it began with.
    if (!coordinator_->isNewThread())
        return;
    // A conversation still on the built-in default takes the account's; a model the user chose
    // stays while the account still offers it.
    const bool onBuiltInDefault =
        coordinator_->modelState().slug() == Tarvik::ConversationConfig::defaultConfig().model;
    if (!onBuiltInDefault && dependencies_.modelsProvider->models().contains(model))
        return;
    coordinator_->select(model);
}

void SegmentedModelSelectorViewModel::setCategories(const QList<ModelCategory> &categories,
                                                    const QList<Model> &models) {
    QList<ModelCategory> shown;
    for (const ModelCategory &category : categories) {
        // With categories whose defaults are "a" and "b" and models "b" and "c", only the second
        // category is shown. The order of categories is kept.
        const bool available = std::any_of(models.begin(), models.end(), [&](const Model &model) {
            return model.slug == category.defaultModelSlug;
        });
        if (available)
            shown.append(category);
    }
    // An unchanged result stops here, so a refetch does not make the view rebuild its segments.
    if (shown == categories_)
        return;
    categories_ = std::move(shown);
    emit categoriesChanged();
}

QVariantList SegmentedModelSelectorViewModel::categoryList() const {
    QVariantList list;
    for (const ModelCategory &category : categories_)
        list.append(toVariant(category));
    return list;
}

void SegmentedModelSelectorViewModel::select(const QString &slug) {
    const auto model = std::find_if(models_.begin(), models_.end(),
                                    [&](const Model &candidate) { return candidate.slug == slug; });
    if (model == models_.end())
        return;
    // This comparison has to come before the coordinator's select, which is what changes the slug
    // it reads. Choosing the current model again is still passed on but is not tracked.
    if (coordinator_->modelState().slug() != slug) {
        const auto category =
            std::find_if(categories_.begin(), categories_.end(),
                         [&](const ModelCategory &c) { return c.defaultModelSlug == slug; });
        dependencies_.track(Analytics::AnalyticsEvent::thread(Analytics::ThreadEvent::toggleModel),
                            Analytics::AnalyticsProperties{
                                {QStringLiteral("model"), slug},
                                {QStringLiteral("category"),
                                 category != categories_.end() ? category->id() : QStringLiteral("unknown")},
                            });
    }
    coordinator_->select(*model);
}

QVariant SegmentedModelSelectorViewModel::categoryForSelectedModel(const QVariant &current) const {
    if (!selectedModel_)
        return current;
    for (const ModelCategory &category : categories_) {
        if (category.defaultModelSlug == selectedModel_->slug)
            return toVariant(category);
    }
    // A null pointer in the variant reaches QML as null, whereas an empty QVariant would arrive as
    // undefined.
    return QVariant::fromValue(nullptr);
}

// Restores all three fields, because popoverAnchor finds the category in categories_ by equality
// and not by id alone.
std::optional<ModelCategory> SegmentedModelSelectorViewModel::categoryOf(const QVariant &value) const {
    const QVariantMap map = value.toMap();
    const auto type = categoryTypeOf(map.value(QStringLiteral("id")).toString());
    if (!type)
        return std::nullopt;
    return ModelCategory{.categoryType = *type,
                         .humanCategoryName = map.value(QStringLiteral("name")).toString(),
                         .defaultModelSlug = map.value(QStringLiteral("defaultModelSlug")).toString()};
}

QPointF SegmentedModelSelectorViewModel::popoverAnchor(const QVariant &selectedCategory) const {
    const auto category = categoryOf(selectedCategory);
    const qsizetype index = category ? categories_.indexOf(*category) : -1;
    if (index < 0)
        return {0.5, 0.5};
    // Segment i of n has its middle at (2i + 1) / 2n: two categories give 0.25 and 0.75, and the
    // second of three gives 0.5. An index of 0 or more means the list is not empty, so the divisor
    // is not zero.
    return {(2.0 * index + 1) / (2.0 * categories_.size()), 0.8};
}

QSizeF SegmentedModelSelectorViewModel::popoverSize(bool regularWidth) {
    // A default QSizeF is -1 by -1, so callers should test it with isEmpty or isValid and not
    // compare it with 0.
    return regularWidth ? QSizeF(400, 600) : QSizeF();
}

QVariantMap SegmentedModelSelectorViewModel::details(const QString &categoryId) {
    return modelDetails(categoryTypeOf(categoryId).value_or(CategoryType::unknown)).toVariant();
}

void SegmentedModelSelectorViewModel::detailsShown(const QString &categoryId) {
    // This category is made only for its id(). An id that is not recognised is tracked as the
    // unknown type's id, so the caller's raw text does not reach analytics.
    ModelCategory category;
    category.categoryType = categoryTypeOf(categoryId).value_or(CategoryType::unknown);
    dependencies_.track(Analytics::AnalyticsEvent::navigation(Analytics::NavigationEvent::modelInfo),
                        Analytics::AnalyticsProperties{{QStringLiteral("category"), category.id()}});
}

} // namespace Vantrel
