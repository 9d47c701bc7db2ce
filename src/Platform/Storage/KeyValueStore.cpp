#include "Platform/Storage/KeyValueStore.h"

#include "Platform/Storage/AppFiles.h"

#include <QDir>
#include <QJsonDocument>

namespace Platform {

KeyValueStore::KeyValueStore(const QString &suiteName, const QString &directory)
    : suiteName_(suiteName) {
    const QString folder = directory.isEmpty() ? appDataDirectory() : directory;
    path_ = QDir(folder).filePath(suiteName + ".json");
    try {
        ensurePrivateDirectory(folder);
    } catch (const FileError &e) {
        // As with a file that cannot be read: nothing is read or written there, this run included.
        persistent_ = false;
        qCCritical(platformLog) << "cannot use the folder of the settings suite" << suiteName_
                                << "and will not write there; changes last for this run only:" << e.what();
        return;
    }
    load();
}

KeyValueStore::~KeyValueStore() {
    writer_.waitForDone();
}

void KeyValueStore::load() {
    // A small file read once at start-up, before anything else uses the suite.
    std::optional<QByteArray> bytes;
    try {
        bytes = readPrivateFile(path_, FileCap::settingsSuite);
    } catch (const FileTooLargeError &) {
        // Far larger than a suite ever grows: damaged, like a file that does not parse.
        moveAsideDamaged();
        return;
    } catch (const FileError &e) {
        persistent_ = false;
        qCCritical(platformLog) << "cannot read the settings suite" << suiteName_
                                << "and will not replace it; changes last for this run only:" << e.what();
        return;
    }
    if (!bytes)
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject()) {
        values_ = document.object();
        return;
    }
    moveAsideDamaged();
}

void KeyValueStore::moveAsideDamaged() {
    const QString aside = moveAside(path_);
    if (aside.isEmpty()) {
        // Still in place, so writing over it would lose it: nothing is written this run.
        persistent_ = false;
        qCCritical(platformLog) << "the settings suite" << suiteName_
                                << "was damaged and could not be moved aside; changes last for this run only";
        return;
    }
    qCWarning(platformLog) << "the settings suite" << suiteName_ << "was damaged and starts empty; kept as"
                           << aside;
}

std::optional<QJsonValue> KeyValueStore::value(const QString &key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

QStringList KeyValueStore::keys() const {
    std::lock_guard lock(mutex_);
    return values_.keys();
}

std::optional<bool> KeyValueStore::boolValue(const QString &key) const {
    const auto v = value(key);
    return v && v->isBool() ? std::optional(v->toBool()) : std::nullopt;
}

std::optional<double> KeyValueStore::doubleValue(const QString &key) const {
    const auto v = value(key);
    return v && v->isDouble() ? std::optional(v->toDouble()) : std::nullopt;
}

std::optional<qint64> KeyValueStore::integerValue(const QString &key) const {
    const auto v = value(key);
    if (!v || !v->isDouble())
        return std::nullopt;
    const double d = v->toDouble();
    // Only whole numbers that a double holds exactly; the range first, as converting a number
    // beyond 64 bits is undefined.
    if (d > 9007199254740992.0 || d < -9007199254740992.0 || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> KeyValueStore::stringValue(const QString &key) const {
    const auto v = value(key);
    return v && v->isString() ? std::optional(v->toString()) : std::nullopt;
}

std::optional<QStringList> KeyValueStore::stringListValue(const QString &key) const {
    const auto v = value(key);
    if (!v || !v->isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : v->toArray()) {
        if (!item.isString())
            return std::nullopt;
        list << item.toString();
    }
    return list;
}

std::optional<QJsonObject> KeyValueStore::objectValue(const QString &key) const {
    const auto v = value(key);
    return v && v->isObject() ? std::optional(v->toObject()) : std::nullopt;
}

void KeyValueStore::setValue(const QString &key, const QJsonValue &value) {
    std::lock_guard lock(mutex_);
    if (value.isUndefined())
        values_.remove(key);
    else
        values_.insert(key, value);
    persistLocked();
}

void KeyValueStore::remove(const QString &key) {
    std::lock_guard lock(mutex_);
    if (!values_.contains(key))
        return;
    values_.remove(key);
    persistLocked();
}

void KeyValueStore::removeAll() {
    std::lock_guard lock(mutex_);
    values_ = QJsonObject();
    persistLocked();
}

void KeyValueStore::persistLocked() {
    if (!persistent_)
        return;
    // Encoded under the lock and queued in the same order, so the file always ends with the latest.
    writer_.post([path = path_, bytes = QJsonDocument(values_).toJson(QJsonDocument::Indented),
                  suite = suiteName_, failing = writeFailing_] {
        try {
            writeFileAtomically(path, bytes);
            *failing = false;
        } catch (const FileError &e) {
            // Every later change fails the same way until the cause goes: one record says it.
            if (!std::exchange(*failing, true))
                qCCritical(platformLog) << "cannot save the settings suite" << suite << e.what();
        }
    });
}

QCoro::Task<void> KeyValueStore::flush() {
    return writer_.run([] {});
}

} // namespace Platform
