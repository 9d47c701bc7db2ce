#pragma once
// The model selector of a new conversation: the account's categories whose default model it may use
// (each a segment standing for that model), the conversation's selected model, the account's default
// model for a conversation still on the default configuration, and the choice of a category's model.
// The view keeps the segment shown as selected; the rules it follows to derive that segment from the
// model and to place the details are here, where they are tested. Main thread.
#include "Analytics/Tracker.h"
#include "Platform/Container/Container.h"
#include "Platform/Haptics/HapticEngineType.h"
#include "Platform/Reactive/Subscription.h"
#include "Styleguide/SegmentedControlSupport.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/ModelsProvider.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace Settings {
class SettingsManager;
}

namespace Vantrel {

class SegmentedModelSelectorViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation configurator's view model")
    // Each {id, name, defaultModelSlug, icon, accentColor}; id is the raw category type.
    Q_PROPERTY(QVariantList categories READ categoryList NOTIFY categoriesChanged)
    Q_PROPERTY(Styleguide::SegmentedControlSupport *segmentedControl READ segmentedControl CONSTANT)

public:
    using CoordinatorPtr = std::shared_ptr<Tarvik::ConversationCoordinator>;

    struct Dependencies {
        std::shared_ptr<Tarvik::ModelsProvider> modelsProvider;
        std::shared_ptr<Platform::Haptics::HapticEngineType> haptics;
        std::shared_ptr<Settings::SettingsManager> settings;
        Analytics::Tracker track;

        static Dependencies resolve(Platform::Container &container);
    };

    SegmentedModelSelectorViewModel(Dependencies dependencies, CoordinatorPtr coordinator,
                                    QObject *parent = nullptr);

    const QList<Tarvik::Model> &models() const { return models_; }
    const QList<Tarvik::ModelCategory> &categories() const { return categories_; }
    QVariantList categoryList() const;
    // None while the conversation's model is a slug the account does not know.
    const std::optional<Tarvik::Model> &selectedModel() const { return selectedModel_; }
    Styleguide::SegmentedControlSupport *segmentedControl() const { return segmentedControl_; }

    // Selects the model of this slug on the conversation, telling analytics when it changes the
    // model; a slug no model has does nothing.
    Q_INVOKABLE void select(const QString &slug);

    // The segment to show as selected, from the selected model: current while there is none, else
    // the first category standing for it, or null when none does.
    Q_INVOKABLE QVariant categoryForSelectedModel(const QVariant &current) const;
    // Where the details attach, in unit coordinates of the control: under the middle of the
    // selected segment, or the centre when the segment is not one of the categories.
    Q_INVOKABLE QPointF popoverAnchor(const QVariant &selectedCategory) const;
    // The details' ideal size: 400 x 600 in a regular-width window, none (empty) otherwise.
    Q_INVOKABLE static QSizeF popoverSize(bool regularWidth);
    // The details of a category (by its id; an id the app does not know gives the error), and their
    // appearance, which analytics hears of each time.
    Q_INVOKABLE static QVariantMap details(const QString &categoryId);
    Q_INVOKABLE void detailsShown(const QString &categoryId);

signals:
    void categoriesChanged();
    void selectedModelChanged();

private:
    void applyDefaultModel(const Tarvik::Model &model);
    void setCategories(const QList<Tarvik::ModelCategory> &categories, const QList<Tarvik::Model> &models);
    std::optional<Tarvik::ModelCategory> categoryOf(const QVariant &value) const;

    Dependencies dependencies_;
    CoordinatorPtr coordinator_;
    QList<Tarvik::Model> models_;
    QList<Tarvik::ModelCategory> categories_;
    std::optional<Tarvik::Model> selectedModel_;
    Styleguide::SegmentedControlSupport *segmentedControl_ = nullptr;
    Platform::SubscriptionBag bag_;
};

} // namespace Vantrel
