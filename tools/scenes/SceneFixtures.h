#pragma once
// What the scenes show besides the components themselves: supports of the segmented control in its
// two sizes, over a haptic engine that plays nothing and preferences kept in a temporary folder, and
// what the blocking screens share with the app, their events going nowhere.
#include "Styleguide/SegmentedControlSupport.h"
#include "Vantrel/UI/Blocking/BlockingScreens.h"

#include <QObject>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace Settings {
class UserDefaultsSettings;
}

class SceneFixtures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the scene tool")
    Q_PROPERTY(Styleguide::SegmentedControlSupport *segmentedControl READ segmentedControl CONSTANT)
    Q_PROPERTY(
        Styleguide::SegmentedControlSupport *compactSegmentedControl READ compactSegmentedControl CONSTANT)
    Q_PROPERTY(Vantrel::BlockingScreens *blockingScreens READ blockingScreens CONSTANT)

public:
    SceneFixtures();
    ~SceneFixtures() override;

    Styleguide::SegmentedControlSupport *segmentedControl() const { return regular_; }
    Styleguide::SegmentedControlSupport *compactSegmentedControl() const { return compact_; }
    Vantrel::BlockingScreens *blockingScreens() const { return blockingScreens_; }

private:
    std::shared_ptr<Settings::UserDefaultsSettings> settings(const QString &suite, bool experimental);

    QTemporaryDir folder_;
    Styleguide::SegmentedControlSupport *regular_;
    Styleguide::SegmentedControlSupport *compact_;
    Vantrel::BlockingScreens *blockingScreens_;
};
