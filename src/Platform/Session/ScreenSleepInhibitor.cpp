/*
 * Counts the holds on the screen and calls the backend only when the count leaves zero or returns
 * to it. hold() hands out a token whose destructor calls release(), and the D-Bus backend keeps
 * the cookie of its Inhibit call to hand back with UnInhibit.
 */
#include "Platform/Session/ScreenSleepInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace Platform::Session {

namespace {

class DBusScreenSaverBackend final : public ScreenSleepBackend {
public:
    void inhibit(const QString &reason) override {
        if (!available())
            return;
        QDBusInterface screenSaver(service(), QStringLiteral("/org/freedesktop/ScreenSaver"), service());
        const QDBusReply<quint32> cookie =
            screenSaver.call(QStringLiteral("Inhibit"), QCoreApplication::applicationName(), reason);
        // An error reply leaves cookie_ empty, and the later release() then sends nothing.
        if (cookie.isValid())
            cookie_ = cookie.value();
    }
    void release() override {
        if (!cookie_)
            return;
        QDBusInterface screenSaver(service(), QStringLiteral("/org/freedesktop/ScreenSaver"), service());
        // Does not wait for an answer, unlike Inhibit, whose reply carries the cookie.
        screenSaver.call(QDBus::NoBlock, QStringLiteral("UnInhibit"), *cookie_);
        cookie_.reset();
    }

private:
    static QString service() { return QStringLiteral("org.freedesktop.ScreenSaver"); }
    static bool available() {
        const auto bus = QDBusConnection::sessionBus();
        return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service());
    }

    std::optional<quint32> cookie_;
};

} // namespace

std::shared_ptr<ScreenSleepBackend> makeDesktopScreenSleepBackend() {
    return std::make_shared<DBusScreenSaverBackend>();
}

ScreenSleepInhibitor::ScreenSleepInhibitor(std::shared_ptr<ScreenSleepBackend> backend)
    : backend_(std::move(backend)) {}

ScreenSleepInhibitor::Hold ScreenSleepInhibitor::hold() {
    // With two overlapping holds the count runs 0, 1, 2, 1, 0: one inhibit() at the first step,
    // one release() at the last.
    if (holders_++ == 0)
        backend_->inhibit(QStringLiteral("A reply is arriving"));
    // A hold that outlives the inhibitor releases nothing.
    struct Token {
        std::weak_ptr<ScreenSleepInhibitor> inhibitor;
        ~Token() {
            if (const auto self = inhibitor.lock())
                self->release();
        }
    };
    // The inhibitor must be owned by a shared_ptr: otherwise weak_from_this() is empty and the
    // count never drops.
    return std::make_shared<Token>(weak_from_this());
}

void ScreenSleepInhibitor::release() {
    if (--holders_ == 0)
        backend_->release();
}

} // namespace Platform::Session
