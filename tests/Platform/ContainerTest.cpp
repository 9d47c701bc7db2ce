/*
 * Checks the dependency container with small services that write their shutdowns to a shared log,
 * so that both the calls and their order can be compared. Factories are registered under typed
 * keys with a scope, and a factory resolves what it needs from the container passed to it, which
 * fixes the creation order that the shutdown checks rely on. Instances are compared by pointer:
 * the same pointer means a kept instance, another one a new instance. The later tests cover weak
 * handles, which must throw a ContainerError once their container or session is gone.
 */
#include "Platform/Container/Container.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

using namespace Platform;

namespace {

// Held through a shared_ptr by the test, the factories and the services, so it can still be read
// after the container is destroyed.
struct Log {
    std::vector<std::string> shutdowns;
};

struct Service {
    Service(std::string name, std::shared_ptr<Log> log)
        : name(std::move(name))
        , log(std::move(log)) {}
    // The container calls this on the instances it made. Plain has no such method and is
    // registered all the same, so a service may go without one.
    void shutdown() { log->shutdowns.push_back(name); }
    std::string name;
    std::shared_ptr<Log> log;
};

struct Plain {
    // The default of 7 marks an instance made by a factory; the override test uses 42 to tell its
    // own apart.
    int value = 7;
};

class QService : public QObject {
public:
    explicit QService(bool *destroyed)
        : destroyed_(destroyed) {}
    ~QService() override { *destroyed_ = true; }

private:
    // Points at a variable of the test, which must outlive the object because the destructor
    // writes to it.
    bool *destroyed_;
};

// Three keys share the type Service and differ only by name. The log shows the name given to the
// Service, such as "repository", not the key's "conversationRepository".
const Key<Service> settingsKey{"settings"};
const Key<Service> repositoryKey{"conversationRepository"};
const Key<Service> contextKey{"conversationContext"};
const Key<Plain> plainKey{"plain"};

} // namespace

class ContainerTest : public QObject {
    Q_OBJECT

private slots:
    void sessionResetGivesNewInstancesWhileSingletonsStay() {
        Container c;
        auto log = std::make_shared<Log>();
        c.registerFactory(settingsKey, Scope::Singleton,
                          [log](Container &) { return std::make_shared<Service>("settings", log); });
        // The dependency is resolved inside the factory, before the service itself is built, so it
        // counts as created earlier and is shut down later.
        c.registerFactory(repositoryKey, Scope::Session, [log](Container &c) {
            c.resolve(settingsKey);
            return std::make_shared<Service>("repository", log);
        });
        c.registerFactory(contextKey, Scope::Session, [log](Container &c) {
            c.resolve(repositoryKey);
            return std::make_shared<Service>("context", log);
        });
        const auto settings = c.resolve(settingsKey);
        // Resolving the context also makes the repository, so the next line only fetches it. The
        // creation order is settings, repository, context.
        const auto context = c.resolve(contextKey);
        const auto repository = c.resolve(repositoryKey);
        QCOMPARE(c.resolve(contextKey), context);

        c.resetScope(Scope::Session);
        // Reverse creation order: the context was made after the repository it uses.
        QCOMPARE(log->shutdowns, (std::vector<std::string>{"context", "repository"}));
        // The test still holds the old instances, so a new one cannot land at the same address and
        // the comparison by pointer is reliable.
        QVERIFY(c.resolve(contextKey) != context);
        QVERIFY(c.resolve(repositoryKey) != repository);
        QCOMPARE(c.resolve(settingsKey), settings);
    }

    void overridesWinAndSurviveResets() {
        Container c;
        c.registerFactory(plainKey, Scope::Session, [](Container &) { return std::make_shared<Plain>(); });
        auto fake = std::make_shared<Plain>(Plain{42});
        // The factory is already registered under this key; the override takes precedence without
        // replacing it, which the last check of this test depends on.
        c.override(plainKey, fake);
        QCOMPARE(c.resolve(plainKey)->value, 42);
        c.resetScope(Scope::Session);
        QCOMPARE(c.resolve(plainKey), fake);
        // The override is removed by the key's name alone. The session factory then applies again
        // and gives 7.
        c.removeOverride(plainKey.name);
        QCOMPARE(c.resolve(plainKey)->value, 7);
    }

    void misuseIsATypedErrorNamingTheKeys() {
        Container c;
        try {
            c.resolve(plainKey);
            QFAIL("an unknown key must fail");
        } catch (const ContainerError &e) {
            QVERIFY(QString(e.what()).contains("plain"));
        }
        c.registerFactory(plainKey, Scope::Singleton, [](Container &) { return std::make_shared<Plain>(); });
        // The name is known but was registered for Plain. Asking for it as a Service must throw,
        // as handing out the pointer under the wrong type would be undefined behaviour.
        QVERIFY_THROWS_EXCEPTION(ContainerError, c.resolve(Key<Service>{"plain"}));

        const Key<Plain> a{"a"}, b{"b"};
        // Each factory asks for the other key, so resolving a enters b, which asks for a again
        // while it is still being made. The message spells out that path, with the repeated key at
        // both ends.
        c.registerFactory(a, Scope::Singleton, [b](Container &c) {
            c.resolve(b);
            return std::make_shared<Plain>();
        });
        c.registerFactory(b, Scope::Session, [a](Container &c) {
            c.resolve(a);
            return std::make_shared<Plain>();
        });
        try {
            c.resolve(a);
            QFAIL("a cycle must fail");
        } catch (const ContainerError &e) {
            QCOMPARE(QString(e.what()), QString("dependency cycle: a -> b -> a"));
        }
        // The failed resolution left nothing half made behind.
        c.registerFactory(b, Scope::Session, [](Container &) { return std::make_shared<Plain>(); });
        // Only b has a new factory. The first factory of a runs again here and succeeds, which it
        // could not if a were still marked as being made.
        QVERIFY(c.resolve(a));
    }

    // Its end shuts down what it made, singletons too, the latest first; an override is the test's.
    void destructionShutsEveryInstanceDown() {
        auto log = std::make_shared<Log>();
        {
            // The inner block ends the container's life while the log outside stays readable.
            Container c;
            c.registerFactory(settingsKey, Scope::Singleton,
                              [log](Container &) { return std::make_shared<Service>("settings", log); });
            c.registerFactory(repositoryKey, Scope::Session, [log](Container &c) {
                c.resolve(settingsKey);
                return std::make_shared<Service>("repository", log);
            });
            // The override is resolved below like any other service, yet "context" must not appear
            // in the log at the end.
            c.override(contextKey, std::make_shared<Service>("context", log));
            c.resolve(repositoryKey);
            c.resolve(contextKey);
            QVERIFY(log->shutdowns.empty());
        }
        QCOMPARE(log->shutdowns, (std::vector<std::string>{"repository", "settings"}));
    }

    void aWeakHandleFailsWithATypedErrorOnceTheContainerIsGone() {
        // A handle made without a container must throw as well, not dereference nothing.
        WeakContainer weak;
        QVERIFY_THROWS_EXCEPTION(ContainerError, weak.resolve(plainKey));
        {
            Container c;
            c.registerFactory(plainKey, Scope::Session,
                              [](Container &) { return std::make_shared<Plain>(); });
            weak = c.weak();
            const auto first = weak.resolve(plainKey);
            QCOMPARE(first, c.resolve(plainKey));
            // A reset through the handle acts on the container itself: the next resolve on c gives
            // a new instance.
            weak.resetScope(Scope::Session);
            QVERIFY(c.resolve(plainKey) != first);
        }
        try {
            weak.resolve(plainKey);
            QFAIL("a handle on a container that is gone must fail");
        } catch (const ContainerError &e) {
            QCOMPARE(QString(e.what()), QString("the container is gone"));
        }
        QVERIFY_THROWS_EXCEPTION(ContainerError, weak.resetScope(Scope::Session));
    }

    // A session handle never reaches the next login's instances: it fails from the reset on (the
    // reset's own shutdowns included), while a handle taken in the new session works.
    void aSessionHandleFailsOnceItsSessionIsReset() {
        // Tries to use its session handle during its own shutdown. It catches the error there and
        // keeps the text, so the test can read it after the reset.
        struct Probe {
            WeakContainer session;
            std::vector<std::string> failures;
            void shutdown() {
                try {
                    session.resolve(plainKey);
                } catch (const ContainerError &e) {
                    failures.push_back(e.what());
                }
            }
        };
        const Key<Probe> probeKey{"probe"};
        Container c;
        c.registerFactory(plainKey, Scope::Session, [](Container &) { return std::make_shared<Plain>(); });
        // The handle is taken while the factory runs, so it belongs to the session in which the
        // probe is made.
        c.registerFactory(probeKey, Scope::Session, [](Container &c) {
            return std::make_shared<Probe>(Probe{c.weak(Scope::Session), {}});
        });
        // Two handles on one container: the first is bound to the current session, the second to
        // the container as a whole, and only the first may fail after the reset.
        const WeakContainer session = c.weak(Scope::Session);
        const WeakContainer whole = c.weak();
        QCOMPARE(session.resolve(plainKey), c.resolve(plainKey));
        // Held by the test so that the recorded failures outlast the reset, which drops the
        // container's own instance.
        const auto probe = c.resolve(probeKey);
        c.resetScope(Scope::Session);
        try {
            session.resolve(plainKey);
            QFAIL("a handle of an ended session must fail");
        } catch (const ContainerError &e) {
            QCOMPARE(QString(e.what()), QString("the session of this handle has ended"));
        }
        // Exactly one entry shows that the shutdown ran once and that the session already counted
        // as ended when it ran.
        QCOMPARE(probe->failures, (std::vector<std::string>{"the session of this handle has ended"}));
        QCOMPARE(c.weak(Scope::Session).resolve(plainKey), c.resolve(plainKey));
        QCOMPARE(whole.resolve(plainKey), c.resolve(plainKey));
    }

    // The last reference goes at the end of the inner block, but the object must survive until the
    // event loop runs. The first check therefore comes before any event is handled, and the second
    // one turns the loop.
    void qobjectServicesAreDeletedLater() {
        bool destroyed = false;
        { auto service = makeService<QService>(&destroyed); }
        QVERIFY(!destroyed);
        QTRY_VERIFY_WITH_TIMEOUT(destroyed, TestSupport::eventWaitMs);
    }
};

VANTREL_TEST_CLASS(ContainerTest)
#include "ContainerTest.moc"
