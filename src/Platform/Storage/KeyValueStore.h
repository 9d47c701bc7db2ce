#pragma once
// The platform's user defaults: one suite of typed values, kept as one JSON object in
// "<suite>.json" in the app data folder. Reads come from memory; every change is written to disk in
// order on a serial worker (the file is replaced atomically, 0600). A file that does not parse or is
// larger than any suite (Platform::FileCap::settingsSuite) is moved aside and logged, and the suite
// starts empty; when it cannot be moved, nothing is written over it. A file that is there but cannot
// be read (no permission, a failed read, a link, a folder), or a folder that cannot be used (a link, a
// file, no permission), is never written to, since it may hold the user's values: the error is
// logged and this run keeps its changes in memory only. Writes that fail are logged once until one
// succeeds again. Any thread.
#include "Platform/Async/Worker.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace Platform {

class KeyValueStore {
public:
    // directory defaults to the app data folder.
    explicit KeyValueStore(const QString &suiteName, const QString &directory = {});
    // Waits for the writes already submitted.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    QString suiteName() const { return suiteName_; }
    QString filePath() const { return path_; }

    std::optional<QJsonValue> value(const QString &key) const;
    bool contains(const QString &key) const { return value(key).has_value(); }
    QStringList keys() const;

    // Typed reads: nothing when the key is absent or holds another type.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QJsonObject> objectValue(const QString &key) const;

    void setValue(const QString &key, const QJsonValue &value);
    void remove(const QString &key);
    void removeAll();

    // Resumes once every change made so far is on disk.
    QCoro::Task<void> flush();

private:
    void load();
    void moveAsideDamaged();
    void persistLocked();

    QString suiteName_;
    QString path_;
    mutable std::mutex mutex_;
    QJsonObject values_;
    // False once the file could not be read: nothing is written over it then.
    bool persistent_ = true;
    // Whether the last write failed; only the writer's queued jobs touch it.
    std::shared_ptr<bool> writeFailing_ = std::make_shared<bool>(false);
    SerialExecutor writer_;
};

} // namespace Platform
