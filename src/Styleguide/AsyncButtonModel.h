#pragma once
// The state of a button whose action runs asynchronously: disabled while the action runs, and a
// spinner in place of the label once the action has run for 150 ms; which of the two applies is the
// button's option set. Each run ends on its own: when any run ends, the button is enabled and the
// spinner hidden. Time goes through the clock of the button's QML engine (provideClock; a manual one
// in tests), else the system clock. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

#include <map>
#include <memory>

namespace Styleguide {

class AsyncButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ActionOptions options READ options WRITE setOptions NOTIFY optionsChanged)
    Q_PROPERTY(bool disabled READ disabled NOTIFY disabledChanged)
    Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY progressVisibleChanged)

public:
    enum ActionOption { DisableButton = 0x1, ShowProgressView = 0x2 };
    Q_DECLARE_FLAGS(ActionOptions, ActionOption)
    Q_FLAG(ActionOptions)

    static constexpr std::chrono::milliseconds progressDelay{150};

    explicit AsyncButtonModel(QObject *parent = nullptr);
    ~AsyncButtonModel() override;

    ActionOptions options() const { return options_; }
    void setOptions(ActionOptions options);
    bool disabled() const { return disabled_; }
    bool progressVisible() const { return progressVisible_; }

    // A tap: a new run begins; answers its number for end().
    Q_INVOKABLE int begin();
    // The action of that run has ended, however it ended.
    Q_INVOKABLE void end(int run);

    // The clock of the async buttons that engine makes; the system clock without one.
    static void provideClock(QQmlEngine &engine, std::shared_ptr<Platform::Clock> clock);

signals:
    void optionsChanged();
    void disabledChanged();
    void progressVisibleChanged();

private:
    static QCoro::Task<void> showProgressLater(QPointer<AsyncButtonModel> self,
                                               std::shared_ptr<Platform::Clock> clock, std::stop_token stop);
    void setDisabled(bool value);
    void setProgressVisible(bool value);

    ActionOptions options_ = ActionOptions(DisableButton | ShowProgressView);
    bool disabled_ = false;
    bool progressVisible_ = false;
    int nextRun_ = 1;
    std::map<int, Platform::TaskHandle> progressDelays_;
};

} // namespace Styleguide

Q_DECLARE_OPERATORS_FOR_FLAGS(Styleguide::AsyncButtonModel::ActionOptions)
