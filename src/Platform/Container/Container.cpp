/*
 * Makes named objects on first request, keeps them for later requests, and shuts them down in
 * reverse order of completion when their scope or the container ends. Weak handles watch a shared
 * token rather than the container itself, so replacing or dropping the token invalidates them.
 */
#include "Platform/Container/Container.h"

#include <algorithm>

namespace Platform {

Container::Container()
    : self_(std::make_shared<Container *>(this))
    , session_(std::make_shared<Container *>(this)) {}

Container::~Container() {
    // The tokens go first, so handles used during the shutdowns throw instead of reaching a
    // container being destroyed.
    self_.reset();
    session_.reset();
    shutDown(std::exchange(made_, {}));
}

WeakContainer Container::weak(Scope scope) const {
    return WeakContainer(scope == Scope::Session ? session_ : self_, scope);
}

Container &WeakContainer::container() const {
    const auto container = container_.lock();
    if (!container)
        throw ContainerError(scope_ == Scope::Session ? "the session of this handle has ended"
                                                      : "the container is gone");
    return **container;
}

std::shared_ptr<void> Container::resolveErased(const std::string &name, std::type_index type) {
    assertMainThread("Container::resolve");
    // An override wins over an object already made and needs no registration. It never enters
    // made_, so the container does not shut it down.
    if (auto it = overrides_.find(name); it != overrides_.end()) {
        if (it->second.type != type)
            throw ContainerError("container key \"" + name + "\" resolved with another type");
        return it->second.object;
    }
    const auto registration = registrations_.find(name);
    if (registration == registrations_.end())
        throw ContainerError("container key \"" + name + "\" is not registered");
    if (registration->second.type != type)
        throw ContainerError("container key \"" + name + "\" resolved with another type");
    const auto existing =
        std::find_if(made_.begin(), made_.end(), [&](const Made &m) { return m.name == name; });
    if (existing != made_.end())
        return existing->instance.object;

    // If a's factory resolves b and b's resolves a, the message reads "a -> b -> a".
    if (std::find(resolving_.begin(), resolving_.end(), name) != resolving_.end()) {
        std::string chain;
        for (const auto &step : resolving_)
            chain += step + " -> ";
        throw ContainerError("dependency cycle: " + chain + name);
    }
    resolving_.push_back(name);
    Instance instance;
    try {
        instance = registration->second.factory(*this);
    } catch (...) {
        // Without this, the next attempt at the name would be reported as a cycle.
        resolving_.pop_back();
        throw;
    }
    resolving_.pop_back();
    // Added after the factory returns, so dependencies resolved inside it stand earlier and are
    // shut down later.
    made_.push_back({name, registration->second.scope, instance});
    return instance.object;
}

void Container::resetScope(Scope scope) {
    assertMainThread("Container::resetScope");
    // The ending session's handles fail from here on, its shutdowns included.
    if (scope == Scope::Session)
        session_ = std::make_shared<Container *>(this);
    std::vector<Made> leaving;
    for (auto it = made_.begin(); it != made_.end();) {
        if (it->scope == scope) {
            leaving.push_back(std::move(*it));
            it = made_.erase(it);
        } else {
            ++it;
        }
    }
    // The entries have already left made_, so a shutdown that resolves something cannot disturb
    // the loop above.
    shutDown(std::move(leaving));
}

void Container::shutDown(std::vector<Made> leaving) {
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it) {
        if (!it->instance.shutdown)
            continue;
        try {
            it->instance.shutdown();
        } catch (const std::exception &e) {
            // One failed shutdown must not keep the remaining ones from running.
            qCWarning(platformLog) << "shutdown of" << it->name.c_str() << "failed:" << e.what();
        }
    }
}

// Drops the instance without calling its shutdown; the registration stays, so the next resolve
// makes a new one.
void Container::forget(const std::string &name) {
    std::erase_if(made_, [&](const Made &m) { return m.name == name; });
}

} // namespace Platform
