#pragma once
// A secret the user copies for another app (a refresh token on the staff debug screen). Clipboard
// managers and other clients read the pasteboard, so the secret is taken off it after its lifetime,
// and at once when the session ends (shutdown()), whichever screen copied it and whether that screen
// is still open. It is taken off only while the pasteboard still holds it: whatever the user copied
// since stays. Only a digest of the secret is kept, to recognise it. A session service: after
// shutdown() it copies nothing more. Main thread.
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Pasteboard/Pasteboard.h"

#include <QByteArray>

#include <chrono>
#include <memory>

namespace Platform {

class SecretPasteboard {
public:
    SecretPasteboard(std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<Clock> clock);

    // Puts secret on the pasteboard, to be taken off after lifetime. A later copy replaces an
    // earlier one and its wait. An empty text is put there as it is, with nothing to take off.
    void copy(const QString &secret, std::chrono::milliseconds lifetime);
    // Takes the secret off now if the pasteboard still holds it, and copies nothing from here on.
    void shutdown();

private:
    static QByteArray digestOf(const QString &text);
    static QCoro::Task<void> takeOffLater(std::shared_ptr<Pasteboard> pasteboard,
                                          std::shared_ptr<Clock> clock, QByteArray digest,
                                          std::chrono::milliseconds lifetime, std::stop_token stop);
    static void takeOff(Pasteboard &pasteboard, const QByteArray &digest);

    std::shared_ptr<Pasteboard> pasteboard_;
    std::shared_ptr<Clock> clock_;
    // Of the secret copied last; empty when none is on the pasteboard for us.
    QByteArray digest_;
    TaskHandle takeOff_;
    bool shutDown_ = false;
};

} // namespace Platform
