#pragma once
// The main screen of a new chat with the configurator for the scenes: the app's services on the local
// emulator, but for the account's models, which come from a scripted list of two or three categories
// (the third one the app does not know), or of two whose first default takes plug-ins. QML reads it
// as the singleton ConfiguratorScenes, made anew for each scene, and so each has its own services.
#include "Vantrel/UI/Main/ConversationRootViewModel.h"

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace TestSupport {
class EmulatorMainScreen;
}

class ConfiguratorScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Offer { TwoCategories, ThreeCategories, PluginsModel };
    Q_ENUM(Offer)

    ConfiguratorScenes();
    ~ConfiguratorScenes() override;

    // A new chat on the account's default model once the offer is loaded; with PluginsModel, that
    // model takes plug-ins.
    Q_INVOKABLE Vantrel::ConversationRootViewModel *screenModel(Offer offer);
    // A view model of the selector, for the details shown alone.
    Q_INVOKABLE Vantrel::SegmentedModelSelectorViewModel *selectorModel();
    // True once the selector shows its segments, faded in, with one selected.
    Q_INVOKABLE bool settled(QQuickItem *screen) const;
    // Opens the details of the selected segment, as its second tap does; true once they are open.
    Q_INVOKABLE bool openDetails(QQuickItem *screen);

private:
    std::unique_ptr<TestSupport::EmulatorMainScreen> world_;
    Vantrel::ConversationRootViewModel *root_ = nullptr;
};
