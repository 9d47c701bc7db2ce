/*
 * Puts a secret on the pasteboard and starts a cancellable wait that clears it later. The wait and
 * shutdown() both end in takeOff(), which compares digests before clearing, so running it after
 * the secret has gone changes nothing.
 */
#include "Platform/Pasteboard/SecretPasteboard.h"

#include "Platform/Async/Error.h"
#include "Platform/Async/MainThread.h"

#include <QCryptographicHash>

namespace Platform {

SecretPasteboard::SecretPasteboard(std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<Clock> clock)
    : pasteboard_(std::move(pasteboard))
    , clock_(std::move(clock)) {}

void SecretPasteboard::copy(const QString &secret, std::chrono::milliseconds lifetime) {
    assertMainThread("SecretPasteboard::copy");
    if (shutDown_)
        return;
    // Stops the earlier wait first; left running, it would clear the same secret copied again
    // before its new lifetime was over.
    takeOff_.cancel();
    pasteboard_->setText(secret);
    digest_.clear();
    if (secret.isEmpty())
        return;
    // A SHA-256 digest is always 32 bytes, so an empty digest_ can stand for nothing to take off.
    digest_ = digestOf(secret);
    // The wait holds what it needs itself: nothing of this object, which the session may drop first.
    takeOff_ = TaskHandle::start(
        [pasteboard = pasteboard_, clock = clock_, digest = digest_, lifetime](std::stop_token stop) {
            return takeOffLater(pasteboard, clock, digest, lifetime, std::move(stop));
        });
}

void SecretPasteboard::shutdown() {
    assertMainThread("SecretPasteboard::shutdown");
    shutDown_ = true;
    takeOff_.cancel();
    if (!digest_.isEmpty())
        takeOff(*pasteboard_, digest_);
    digest_.clear();
}

QByteArray SecretPasteboard::digestOf(const QString &text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

QCoro::Task<void> SecretPasteboard::takeOffLater(std::shared_ptr<Pasteboard> pasteboard,
                                                 std::shared_ptr<Clock> clock, QByteArray digest,
                                                 std::chrono::milliseconds lifetime, std::stop_token stop) {
    try {
        co_await clock->sleep(lifetime, stop);
    } catch (const CancelledError &) {
        co_return; // a later copy, or the session's end, which has taken it off already
    }
    takeOff(*pasteboard, digest);
}

void SecretPasteboard::takeOff(Pasteboard &pasteboard, const QByteArray &digest) {
    // Compares what the pasteboard holds at this moment, so text copied from another app during
    // the wait gives a different digest and is kept.
    if (digestOf(pasteboard.text()) == digest)
        pasteboard.setText(QString());
}

} // namespace Platform
