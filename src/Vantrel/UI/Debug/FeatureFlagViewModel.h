#pragma once
// The feature-flag override screen's model: one row per local and per remote switch, in the keys'
// order, with whether an override is stored for it. A toggle always stores an override (also of
// the source's own value); Reset removes every override, one at a time, so each key reports one
// analytics event. The rows are built when the model is made and again after every change. Main
// thread.
#include "Flagpole/FeatureFlagRegistrations.h"
#include "Platform/Container/Container.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <variant>

namespace Vantrel {

struct FeatureFlagModel {
    using Key = std::variant<Flagpole::LocalFeatureFlagKey, Flagpole::RemoteFeatureFlagKey>;

    // The key's raw value.
    QString id;
    Key key;
    // Whether the key's manager held an override when the row was built.
    bool hasLocalOverride = false;

    bool operator==(const FeatureFlagModel &) const = default;
};

class FeatureFlagViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the debug screen's model")
    // Each row as {id, remote, hasLocalOverride}.
    Q_PROPERTY(QVariantList localFlags READ localFlags NOTIFY flagsChanged)
    Q_PROPERTY(QVariantList remoteFlags READ remoteFlags NOTIFY flagsChanged)

public:
    // Makes a flag model as a child of parent.
    using Factory = std::function<FeatureFlagViewModel *(QObject *parent)>;

    struct Dependencies {
        std::shared_ptr<Flagpole::LocalFeatureFlagManager> localFeatureFlagManager;
        std::shared_ptr<Flagpole::RemoteFeatureFlagManager> remoteFeatureFlagManager;

        static Dependencies resolve(Platform::Container &container);
    };

    explicit FeatureFlagViewModel(Dependencies dependencies, QObject *parent = nullptr);

    const QList<FeatureFlagModel> &localFlagModels() const { return localFlagModels_; }
    const QList<FeatureFlagModel> &remoteFlagModels() const { return remoteFlagModels_; }

    // The value the app uses for the row's key (an override, else the source's); each call counts as
    // an evaluation of the flag.
    bool isEnabled(const FeatureFlagModel &flag) const;
    // Stores an override of exactly value, then rebuilds the rows.
    void setEnabled(bool value, const FeatureFlagModel &flag);
    // Removes the override of every local key, then of every remote key, then rebuilds the rows.
    Q_INVOKABLE void resetOverrides();
    void rebuild();

    QVariantList localFlags() const;
    QVariantList remoteFlags() const;
    // The row of that section and id; an unknown id gives false and changes nothing.
    Q_INVOKABLE bool isEnabled(bool remote, const QString &id) const;
    Q_INVOKABLE void setEnabled(bool value, bool remote, const QString &id);

signals:
    void flagsChanged();

private:
    const FeatureFlagModel *row(bool remote, const QString &id) const;

    Dependencies dependencies_;
    QList<FeatureFlagModel> localFlagModels_;
    QList<FeatureFlagModel> remoteFlagModels_;
};

// The session's factory of flag models (registerLoggedInScreens).
inline constexpr Platform::Key<FeatureFlagViewModel::Factory> featureFlagViewModelFactoryKey{
    "featureFlagViewModelFactory"};

} // namespace Vantrel
