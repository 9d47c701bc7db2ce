#pragma once
// The dependency container: services registered under typed string keys with a scope, resolved
// through their factories, which receive the container to resolve their own collaborators when the
// service is made; no service keeps the container. Session instances are shut down and forgotten at
// logout; singletons stay until the container goes, which shuts every instance down. Tests may
// override a key with an instance of their own. Main thread.
#include "Platform/Async/Error.h"
#include "Platform/Async/MainThread.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Platform {

enum class Scope { Singleton, Session };

template <typename T>
struct Key {
    const char *name;
};

class ContainerError : public Error {
public:
    using Error::Error;
};

// A shared_ptr for a QObject service: deleted with deleteLater, so a service that is released while
// one of its own slots or queued calls runs is not deleted under it.
template <typename T, typename... Args>
std::shared_ptr<T> makeService(Args &&...args) {
    if constexpr (std::is_base_of_v<QObject, T>)
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...),
                                  [](T *object) { object->deleteLater(); });
    else
        return std::make_shared<T>(std::forward<Args>(args)...);
}

class WeakContainer;

class Container {
public:
    template <typename T>
    using Factory = std::function<std::shared_ptr<T>(Container &)>;

    Container();
    // Weak handles fail from here on; then every live instance, singletons as well as the session's,
    // gets shutdown() in reverse creation order (what it started stops and ends on a later turn), and
    // the container lets go of them.
    ~Container();
    Container(const Container &) = delete;
    Container &operator=(const Container &) = delete;

    // Registers (or replaces) the factory of key; a cached instance of the old factory is dropped.
    template <typename T>
    void registerFactory(Key<T> key, Scope scope, std::type_identity_t<Factory<T>> factory) {
        assertMainThread("Container::registerFactory");
        Registration registration;
        registration.type = std::type_index(typeid(T));
        registration.scope = scope;
        registration.factory = [factory = std::move(factory)](Container &c) -> Instance {
            std::shared_ptr<T> object = factory(c);
            Instance instance{object, {}};
            if constexpr (requires(T & t) { t.shutdown(); })
                instance.shutdown = [weak = std::weak_ptr<T>(object)] {
                    if (auto strong = weak.lock())
                        strong->shutdown();
                };
            return instance;
        };
        registrations_[key.name] = std::move(registration);
        forget(key.name);
    }

    // The instance for key in its scope, made on first use. Throws ContainerError for an unknown
    // key, a type that differs from the registration's, or a resolution cycle (naming the keys).
    template <typename T>
    std::shared_ptr<T> resolve(Key<T> key) {
        return std::static_pointer_cast<T>(resolveErased(key.name, std::type_index(typeid(T))));
    }

    // Tests: key resolves to instance until the override is removed; a scope reset leaves it. The
    // key alone decides the type, so a fake of a derived type converts without a cast.
    template <typename T>
    void override(Key<T> key, std::type_identity_t<std::shared_ptr<T>> instance) {
        assertMainThread("Container::override");
        overrides_[key.name] = Override{std::type_index(typeid(T)), std::move(instance)};
    }
    void removeOverride(const std::string &name) { overrides_.erase(name); }

    bool isRegistered(const std::string &name) const { return registrations_.count(name) > 0; }

    // Shuts down every live instance of scope in reverse creation order, then forgets them, so the
    // next resolution makes new ones.
    void resetScope(Scope scope);

    // A handle that reaches this container only while it lives (see WeakContainer); taken in the
    // session scope, only until that session is reset as well, so what holds it never resolves the
    // next session's instances in place of its own.
    WeakContainer weak(Scope scope = Scope::Singleton) const;

private:
    struct Instance {
        std::shared_ptr<void> object;
        std::function<void()> shutdown;
    };
    struct Registration {
        std::type_index type = std::type_index(typeid(void));
        Scope scope = Scope::Singleton;
        std::function<Instance(Container &)> factory;
    };
    struct Override {
        std::type_index type = std::type_index(typeid(void));
        std::shared_ptr<void> object;
    };
    struct Made {
        std::string name;
        Scope scope;
        Instance instance;
    };

    std::shared_ptr<void> resolveErased(const std::string &name, std::type_index type);
    void forget(const std::string &name);
    static void shutDown(std::vector<Made> leaving);

    std::map<std::string, Registration> registrations_;
    std::map<std::string, Override> overrides_;
    std::vector<Made> made_; // in creation order
    std::vector<std::string> resolving_;
    // What weak handles follow: emptied when the container goes; the session's also at each reset
    // of the session scope.
    std::shared_ptr<Container *> self_;
    std::shared_ptr<Container *> session_;
};

// A handle on a container that does not keep it: it reaches the container while that lives (and,
// for a session handle, while its session does) and throws ContainerError after, so a late call
// fails with a typed error instead of reading freed memory or another login's instances. Only for
// what must resolve after it was made: a singleton that acts on the current login's session
// instances, or a screen's factory that resolves on the screen's first make; everything else takes
// its collaborators when it is made. Main thread.
class WeakContainer {
public:
    WeakContainer() = default;

    template <typename T>
    std::shared_ptr<T> resolve(Key<T> key) const {
        return container().resolve(key);
    }
    void resetScope(Scope scope) const { container().resetScope(scope); }
    // The container, for a call that resolves through it at once (a Dependencies::resolve); never
    // keep the reference. Throws ContainerError once it has gone.
    Container &container() const;

private:
    friend class Container;
    WeakContainer(std::weak_ptr<Container *> container, Scope scope)
        : container_(std::move(container))
        , scope_(scope) {}

    std::weak_ptr<Container *> container_;
    Scope scope_ = Scope::Singleton;
};

} // namespace Platform
