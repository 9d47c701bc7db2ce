#include "Platform/Storage/KeychainSecureStore.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace Platform {
namespace {

using Code = SecureStoreError::Code;
using Operation = SecureStoreError::Operation;

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// A job belongs to the coroutine that awaits it, never to qtkeychain (no auto-delete): libsecret
// holds a raw pointer to the job until its callback has run, so the job must outlive that callback,
// and its finished() then always comes.
template <typename Job>
using JobPtr = std::unique_ptr<Job, DeleteLater>;

template <typename Job>
JobPtr<Job> makeJob(const QString &service, const QString &key) {
    JobPtr<Job> job(new Job(service));
    job->setAutoDelete(false);
    job->setKey(key);
    return job;
}

// Starts the job and resumes once it has finished. The libsecret callbacks that finish it run from
// the GLib main context, which Qt's event dispatcher drives on the main thread; the signal is
// delivered queued, so this always resumes on a later turn.
template <typename Job>
QCoro::Task<JobPtr<Job>> finished(JobPtr<Job> job) {
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job;
}

Code codeOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::EntryNotFound:
        return Code::notFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return Code::accessDenied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Code::unavailable;
    default:
        return Code::other;
    }
}

// What the user can do when the keyring refuses: the error's text is what the log keeps, and the
// screens only say that sign-in info could not be saved.
const QString keyringAdvice =
    QStringLiteral("the desktop's keyring refused; unlock its default keyring, or create one if there is "
                   "none (Passwords and Keys, or gnome-keyring-daemon --unlock), then try again");

void throwIfFailed(const QKeychain::Job &job, Operation operation) {
    if (job.error() == QKeychain::NoError)
        return;
    const Code code = codeOf(job.error());
    QString detail = job.errorString();
    if (code != Code::notFound)
        detail += QStringLiteral("; ") + keyringAdvice;
    throw SecureStoreError(operation, code, job.key(), detail);
}

// The operations take copies of everything they need, so one that has started finishes safely
// even when the store is destroyed meanwhile; `lock` is the store's queue place, taken at call time.

QCoro::Task<QByteArray> readItem(QCoro::Task<AsyncMutex::Guard> lock, QString service, QString key) {
    const auto guard = co_await std::move(lock);
    const auto job = co_await finished(makeJob<QKeychain::ReadPasswordJob>(service, key));
    throwIfFailed(*job, Operation::read);
    co_return job->binaryData();
}

QCoro::Task<void> writeItem(QCoro::Task<AsyncMutex::Guard> lock, QString service, QString key,
                            QByteArray value) {
    const auto guard = co_await std::move(lock);
    auto job = makeJob<QKeychain::WritePasswordJob>(service, key);
    // Binary: qtkeychain stores it base64-encoded, so any bytes (NUL included) survive.
    job->setBinaryData(value);
    job = co_await finished(std::move(job));
    // A keyring without an unlocked default collection refuses the item, and the job's error is the
    // only report of it. The error is authoritative (libsecret reports success only once the
    // keyring has created the item), so no read-back follows.
    throwIfFailed(*job, Operation::write);
}

QCoro::Task<void> removeItem(QCoro::Task<AsyncMutex::Guard> lock, QString service, QString key) {
    const auto guard = co_await std::move(lock);
    // qtkeychain reports deleting a missing item as success; a lookup first tells the two apart.
    // The store's lock keeps its own writes from landing between the lookup and the delete.
    {
        const auto lookup = co_await finished(makeJob<QKeychain::ReadPasswordJob>(service, key));
        throwIfFailed(*lookup, Operation::remove);
    }
    const auto job = co_await finished(makeJob<QKeychain::DeletePasswordJob>(service, key));
    throwIfFailed(*job, Operation::remove);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(const QString &service, const QString &accessGroup)
    : keychainService_(accessGroup.isEmpty() ? service : accessGroup + QLatin1Char('/') + service) {}

QCoro::Task<QByteArray> KeychainSecureStore::read(QString key) {
    assertMainThread("KeychainSecureStore::read");
    return readItem(mutex_.lock(), keychainService_, std::move(key));
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QByteArray value) {
    assertMainThread("KeychainSecureStore::write");
    return writeItem(mutex_.lock(), keychainService_, std::move(key), std::move(value));
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    assertMainThread("KeychainSecureStore::remove");
    return removeItem(mutex_.lock(), keychainService_, std::move(key));
}

} // namespace Platform
