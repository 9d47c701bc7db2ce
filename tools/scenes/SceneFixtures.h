#pragma once
// What the scenes show besides the components themselves: supports of the segmented control in its
// two sizes, over a haptic engine that plays nothing and preferences kept in a temporary folder.
#include "Styleguide/SegmentedControlSupport.h"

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

public:
    SceneFixtures();
    ~SceneFixtures() override;

    Styleguide::SegmentedControlSupport *segmentedControl() const { return regular_; }
    Styleguide::SegmentedControlSupport *compactSegmentedControl() const { return compact_; }

private:
    std::shared_ptr<Settings::UserDefaultsSettings> settings(const QString &suite, bool experimental);

    QTemporaryDir folder_;
    Styleguide::SegmentedControlSupport *regular_;
    Styleguide::SegmentedControlSupport *compact_;
};
