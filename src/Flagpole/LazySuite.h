#pragma once
// A user-defaults suite opened at its first use. The outcome of that first opening stays for the
// object's life, a failure included: a suite that could not be opened is never tried again, and every
// read then finds nothing and every write is dropped. Any thread.
#include "Platform/Storage/KeyValueStore.h"

#include <functional>
#include <memory>
#include <mutex>

namespace Flagpole {

// Opens the named suite, or gives null when it cannot be opened.
using SuiteOpener = std::function<std::shared_ptr<Platform::KeyValueStore>(const QString &suiteName)>;

// The app's suites: "<suiteName>.json" in the app data folder.
std::shared_ptr<Platform::KeyValueStore> openUserDefaultsSuite(const QString &suiteName);

class LazySuite {
public:
    LazySuite(QString suiteName, SuiteOpener open);

    QString suiteName() const { return suiteName_; }
    // Null when the suite could not be opened.
    std::shared_ptr<Platform::KeyValueStore> store() const;
    // Removes, one by one, every key the suite reports now; nothing when it is absent.
    void removeAllKeys() const;

private:
    QString suiteName_;
    SuiteOpener open_;
    mutable std::once_flag opened_;
    mutable std::shared_ptr<Platform::KeyValueStore> store_;
};

} // namespace Flagpole
