#pragma once
// Time granted to keep working while the app is not in front, and the app's return to the front.
// The desktop keeps a running app running, so its grant never expires; the fake lets tests expire a
// grant and bring the app back. Main thread.
#include <QObject>

#include <functional>
#include <map>

namespace Platform::Session {

class BackgroundTaskSource : public QObject {
    Q_OBJECT
public:
    using TaskId = quint64;

    // A new grant; expired runs if the grant runs out before end(). Never 0.
    virtual TaskId begin(std::function<void()> expired) = 0;
    // Ends a grant that is still held; anything else is ignored.
    virtual void end(TaskId task) = 0;

signals:
    // The app is coming back to the front: on the desktop, the application becoming active.
    void willEnterForeground();
};

// Grants that never expire; willEnterForeground follows the application's state.
class DesktopBackgroundTasks final : public BackgroundTaskSource {
public:
    DesktopBackgroundTasks();
    TaskId begin(std::function<void()> expired) override;
    void end(TaskId task) override;

private:
    TaskId next_ = 0;
};

// Test hook: records the grants held, expires one on request.
class FakeBackgroundTasks final : public BackgroundTaskSource {
public:
    TaskId begin(std::function<void()> expired) override {
        held_.emplace(++next_, std::move(expired));
        ++begun_;
        return next_;
    }
    void end(TaskId task) override { held_.erase(task); }

    int heldCount() const { return int(held_.size()); }
    int begunCount() const { return begun_; }
    // The system's expiry of the oldest held grant; the handler ends it as the app would.
    void expireOldest() {
        if (held_.empty())
            return;
        const auto expired = held_.begin()->second;
        expired();
    }
    void enterForeground() { emit willEnterForeground(); }
    // How many wait for the app's return.
    int listeners() const { return receivers(SIGNAL(willEnterForeground())); }

private:
    std::map<TaskId, std::function<void()>> held_;
    TaskId next_ = 0;
    int begun_ = 0;
};

} // namespace Platform::Session
