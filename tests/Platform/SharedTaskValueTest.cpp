#include "Platform/Async/SharedTask.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

using Platform::SharedTask;
using TestSupport::awaitTask;

namespace {

QCoro::Task<QString> produce(std::shared_ptr<Platform::Wakeup> ready) {
    co_await ready->wait();
    co_return QStringLiteral("shared value");
}

QCoro::Task<QStringList> waitAll(SharedTask<QString> shared, int waiters) {
    std::vector<QCoro::Task<QString>> waits;
    for (int i = 0; i < waiters; ++i)
        waits.push_back(shared.wait());
    QStringList values;
    for (auto &wait : waits)
        values.append(co_await wait);
    // A waiter that comes after the end gets the value too.
    values.append(co_await shared.wait());
    co_return values;
}

} // namespace

// Values that are moved rather than copied (strings, lists) must reach every waiter whole.
class SharedTaskValueTest : public QObject {
    Q_OBJECT

private slots:
    void everyWaiterGetsTheWholeValue() {
        auto ready = Platform::Wakeup::make();
        auto shared = SharedTask<QString>::start([ready](std::stop_token) { return produce(ready); });
        auto all = waitAll(shared, 3);
        ready->wake();
        QCOMPARE(awaitTask(std::move(all)), QStringList(4, QStringLiteral("shared value")));
    }
};

VANTREL_TEST_CLASS(SharedTaskValueTest)
#include "SharedTaskValueTest.moc"
