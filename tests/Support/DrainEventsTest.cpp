// The drain every test program runs after its tests, and fixtures run within them: work still on
// Qt's global thread pool comes back to the main thread before it returns, also when what comes back
// hands the pool more work.
#include "Platform/Async/Spawn.h"
#include "Platform/Async/Worker.h"
#include "Support/TestMain.h"

#include <QThread>

namespace {

QCoro::Task<void> twoSlowSteps(std::shared_ptr<int> stepsDone) {
    for (int step = 0; step < 2; ++step) {
        co_await Platform::onWorker([] {
            QThread::msleep(200);
            return 0;
        });
        ++*stepsDone;
    }
}

} // namespace

class DrainEventsTest : public QObject {
    Q_OBJECT

private slots:
    void waitsForTheGlobalPoolAndWhatItStartsNext() {
        auto stepsDone = std::make_shared<int>(0);
        Platform::spawn(twoSlowSteps(stepsDone));
        TestSupport::drainEvents();
        QCOMPARE(*stepsDone, 2);
    }
};

VANTREL_TEST_MAIN(DrainEventsTest)
#include "DrainEventsTest.moc"
