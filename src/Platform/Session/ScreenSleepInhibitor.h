#pragma once
// Keeps the screen from dimming and locking while anyone holds a hold: the first hold inhibits the
// screen saver, the last one released lets it sleep again. Every holder holds its own, so no holder
// can re-enable sleep while another still needs the screen. Main thread.
#include <QString>

#include <memory>

namespace Platform::Session {

// What inhibits: the desktop's screen-saver service, or nothing where there is none.
class ScreenSleepBackend {
public:
    virtual ~ScreenSleepBackend() = default;
    virtual void inhibit(const QString &reason) = 0;
    virtual void release() = 0;
};

// org.freedesktop.ScreenSaver on the session bus; does nothing when the service is missing.
std::shared_ptr<ScreenSleepBackend> makeDesktopScreenSleepBackend();

class ScreenSleepInhibitor : public std::enable_shared_from_this<ScreenSleepInhibitor> {
public:
    // Released when its last copy goes.
    using Hold = std::shared_ptr<void>;

    explicit ScreenSleepInhibitor(std::shared_ptr<ScreenSleepBackend> backend);

    Hold hold();
    int holders() const { return holders_; }
    bool isInhibited() const { return holders_ > 0; }

private:
    void release();

    std::shared_ptr<ScreenSleepBackend> backend_;
    int holders_ = 0;
};

} // namespace Platform::Session
