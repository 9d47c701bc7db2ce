/*
 * Runs an in-memory key/value store through its awaitable read, write and remove, and checks the
 * results it stores and the failures it is told to give. Tests either await an operation for its
 * value or pass it to failureOf, which gives the error code, or nullopt on success. Failures are
 * set up beforehand with failNext or setFailure, while setItem and item reach the stored value
 * without running an operation. Each test makes its own store, so no item or pending failure
 * carries over from one to the next.
 */
#include "Platform/Storage/InMemorySecureStore.h"
#include "SecureStoreOutcome.h"
#include "Support/TestMain.h"

using namespace Platform;
using TestSupport::awaitTask;
using TestSupport::failureOf;
using Code = SecureStoreError::Code;
using Operation = SecureStoreError::Operation;

namespace {

// The task is taken by value, so this coroutine owns it while it waits. QCoro tasks start at once:
// the call returns at the first real suspension, and the flag is still false then unless the inner
// task had already finished. The flag must outlive the returned task, and a task that throws
// leaves it unset.
QCoro::Task<void> runAndMark(QCoro::Task<void> task, bool *done) {
    co_await std::move(task);
    *done = true;
}

// Calls the operation on a store holding "token" -> "old".
QCoro::Task<void> call(InMemorySecureStore &store, Operation operation) {
    // The value a read gives is dropped, so all three operations share one return type and a data
    // row can choose between them.
    switch (operation) {
    case Operation::read:
        co_await store.read("token");
        break;
    case Operation::write:
        // Differs from the stored "old", so a write that fails but still changes the item shows up
        // in the caller's check.
        co_await store.write("token", "new");
        break;
    case Operation::remove:
        co_await store.remove("token");
        break;
    }
}

} // namespace

class InMemorySecureStoreTest : public QObject {
    Q_OBJECT

private slots:
    void itemLifecycle() {
        InMemorySecureStore store;
        QCOMPARE(failureOf(store.read("token")), Code::notFound);

        // The explicit length keeps the zero byte; without it the array would end after "a".
        const QByteArray binary("a\0b\xff", 4);
        awaitTask(store.write("token", binary));
        QCOMPARE(awaitTask(store.read("token")), binary);
        awaitTask(store.write("token", "second"));
        QCOMPARE(awaitTask(store.read("token")), QByteArray("second"));

        awaitTask(store.remove("token"));
        QCOMPARE(failureOf(store.read("token")), Code::notFound);
        // Removing a missing key is an error, not a silent success.
        QCOMPARE(failureOf(store.remove("token")), Code::notFound);
    }

    // Callers see the same ordering as with the keychain: nothing ends before the call returns,
    // and operations land in call order.
    void endsOnLaterTurnInCallOrder() {
        InMemorySecureStore store;
        bool written = false;
        auto write = runAndMark(store.write("token", "first"), &written);
        // A write that finished inside the call would already have set the flag.
        QVERIFY(!written);

        auto overwrite = store.write("token", "second");
        auto read = store.read("token");
        auto remove = store.remove("token");
        auto readAfterRemove = store.read("token");
        // The read is awaited first although two writes were called before it and a remove after
        // it. "second" shows that it ran between them: "first" would mean it passed the overwrite,
        // notFound that the remove passed it.
        QCOMPARE(awaitTask(std::move(read)), QByteArray("second"));
        QVERIFY(written);
        awaitTask(std::move(write));
        awaitTask(std::move(overwrite));
        awaitTask(std::move(remove));
        QCOMPARE(failureOf(std::move(readAfterRemove)), Code::notFound);
    }

    void injectedFailures_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Code>("code");
        QTest::addColumn<bool>("persistent");

        QTest::newRow("read once, access denied") << Operation::read << Code::accessDenied << false;
        QTest::newRow("write once, unavailable") << Operation::write << Code::unavailable << false;
        QTest::newRow("remove once, other") << Operation::remove << Code::other << false;
        QTest::newRow("read until cleared, unavailable") << Operation::read << Code::unavailable << true;
        QTest::newRow("write until cleared, access denied") << Operation::write << Code::accessDenied << true;
        // The item exists, so notFound can only come from the injection, not from a lookup.
        QTest::newRow("remove until cleared, not found") << Operation::remove << Code::notFound << true;
    }

    // A failing call changes nothing, names its operation and key, and fails exactly as often as
    // injected; the other operations are unaffected.
    void injectedFailures() {
        QFETCH(Operation, operation);
        QFETCH(Code, code);
        QFETCH(bool, persistent);

        InMemorySecureStore store;
        store.setItem("token", "old");
        if (persistent)
            store.setFailure(operation, code);
        else
            store.failNext(operation, code);

        try {
            awaitTask(call(store, operation));
            QFAIL("the injected failure did not happen");
        } catch (const SecureStoreError &error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(error.operation(), operation);
            QCOMPARE(error.key(), QString("token"));
            QVERIFY(QByteArray(error.what()).contains("token"));
        }
        // item() still answers while a lasting read failure is set, so this check works for every
        // row.
        QCOMPARE(store.item("token"), std::optional<QByteArray>("old"));

        // Remove is left out because its success would take the item away, and the last call of a
        // read row would then end in notFound.
        for (const Operation other : {Operation::read, Operation::write}) {
            if (other != operation)
                QCOMPARE(failureOf(call(store, other)), std::nullopt);
        }

        // A lasting failure must hit a second call and end only when cleared with nullopt. A
        // single one was used up by the first call, so its row goes straight to the success below.
        if (persistent) {
            QCOMPARE(failureOf(call(store, operation)), code);
            store.setFailure(operation, std::nullopt);
        }
        QCOMPARE(failureOf(call(store, operation)), std::nullopt);
    }

    void queuedFailuresAreUsedOneByOne() {
        InMemorySecureStore store;
        store.setItem("token", "old");
        store.failNext(Operation::read, Code::unavailable);
        store.failNext(Operation::read, Code::accessDenied);
        QCOMPARE(failureOf(store.read("token")), Code::unavailable);
        QCOMPARE(failureOf(store.read("token")), Code::accessDenied);
        QCOMPARE(awaitTask(store.read("token")), QByteArray("old"));
    }

    // An operation already called ends normally even when its store is gone (checked by ASan).
    void operationOutlivesStore() {
        auto store = std::make_unique<InMemorySecureStore>();
        store->setItem("token", "old");
        auto read = store->read("token");
        // The read has been called but not awaited, so its task must not depend on the store
        // object from here on.
        store.reset();
        QCOMPARE(awaitTask(std::move(read)), QByteArray("old"));
    }
};

VANTREL_TEST_CLASS(InMemorySecureStoreTest)
#include "InMemorySecureStoreTest.moc"
