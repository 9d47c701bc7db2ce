/*
 * Opens a key-value suite on demand and keeps the outcome, whether a store or null, for all later
 * calls.
 */
#include "Flagpole/LazySuite.h"

#include "Platform/Storage/AppFiles.h"

namespace Flagpole {

std::shared_ptr<Platform::KeyValueStore> openUserDefaultsSuite(const QString &suiteName) {
    try {
        return std::make_shared<Platform::KeyValueStore>(suiteName);
    } catch (const Platform::FileError &) {
        return nullptr;
    }
}

LazySuite::LazySuite(QString suiteName, SuiteOpener open)
    : suiteName_(std::move(suiteName))
    , open_(open ? std::move(open) : SuiteOpener(&openUserDefaultsSuite)) {}

std::shared_ptr<Platform::KeyValueStore> LazySuite::store() const {
    // Once this returns, store_ is not written again, so it is read without a lock. An opener
    // should report failure as null: an exception would leave the flag unset.
    std::call_once(opened_, [this] { store_ = open_(suiteName_); });
    return store_;
}

void LazySuite::removeAllKeys() const {
    if (const auto suite = store()) {
        for (const QString &key : suite->keys())
            suite->remove(key);
    }
}

} // namespace Flagpole
