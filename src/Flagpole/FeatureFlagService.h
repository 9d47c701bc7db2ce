#pragma once
// A source of feature-switch values for one key enumeration. The manager reads through it and
// layers the local overrides on top.
#include "Flagpole/FeatureFlagKey.h"

#include <qcoro/qcorotask.h>

namespace Flagpole {

template <FeatureFlagKey Key>
class FeatureFlagService {
public:
    using KeyType = Key;

    virtual ~FeatureFlagService() = default;

    // The source's name: it names the override suite and is quoted in log texts.
    virtual QString id() const = 0;
    // Makes the source's values available for reading; may throw.
    virtual void loadFlags() = 0;
    // Fetches every value again from the origin and uses the new values at once. Never throws.
    virtual QCoro::Task<void> forceReloadAllFlags() = 0;
    // The same for one key. Never throws.
    virtual QCoro::Task<void> forceReload(Key key) = 0;
    // The current value; never fails. Any thread.
    virtual bool boolFor(Key key) const = 0;
    // Forgets whatever the source keeps for this user.
    virtual void reset() = 0;
};

} // namespace Flagpole
