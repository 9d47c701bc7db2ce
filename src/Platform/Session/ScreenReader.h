#pragma once
// The screen reader as the app sees it: whether one runs, speaking a text, when that text has been
// spoken, and which element its focus is on. Main thread.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace Platform::Session {

class ScreenReader : public QObject {
    Q_OBJECT
public:
    virtual bool isRunning() const = 0;
    virtual void announce(const QString &text) = 0;

signals:
    void runningChanged();
    // text was spoken to its end (or is estimated to have been).
    void announcementFinished(const QString &text);
    // The reader's focus moved to the element with this identifier (empty: one without).
    void focusChanged(const QString &identifier);
};

// Qt's accessibility: running while an assistive technology is active (its activation observer),
// announcements as alert events from a hidden alert message named by the text, their end estimated
// from the text's length (Qt reports none), and focus from the focus events of accessible objects,
// identified by object name. One per process: it chains itself into Qt's update handler.
class QtScreenReader final : public ScreenReader {
public:
    QtScreenReader();
    ~QtScreenReader() override;

    bool isRunning() const override;
    void announce(const QString &text) override;

    // How long speaking text is taken to last.
    static int estimatedSpeakingMs(const QString &text);
    // Test hook: the hidden object the announcements come from.
    QObject *announcer() const { return announcer_.get(); }

    // Its link into Qt's accessibility.
    class Bridge;

private:
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<QObject> announcer_;
};

// Test hook: records announcements; tests turn it on and off, finish announcements and move focus.
class FakeScreenReader final : public ScreenReader {
public:
    bool isRunning() const override { return running_; }
    void announce(const QString &text) override { announced_.append(text); }

    void setRunning(bool running) {
        running_ = running;
        emit runningChanged();
    }
    void finish(const QString &text) { emit announcementFinished(text); }
    void focus(const QString &identifier) { emit focusChanged(identifier); }
    const QStringList &announced() const { return announced_; }
    // How many follow the reader's state.
    int listeners() const { return receivers(SIGNAL(runningChanged())); }

private:
    bool running_ = false;
    QStringList announced_;
};

} // namespace Platform::Session
