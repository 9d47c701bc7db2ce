#pragma once
// The QML engine's garbage collections, read from the statistics the engine writes while their
// logging categories are on: how many ran, what each marked, and the script heap allocated between
// them. None of it depends on the machine's load, so a change that makes less script garbage per
// event or frame shows here even when the slot times are noise. The statistics slow each collection
// down: a benchmark counts them in runs of its own, not in the runs it times.
//
// An engine writes its statistics only when the categories were on as it was made: make this first.
// Only the statistics of engines on the thread that made this count (the code highlighter runs an
// engine of its own on a worker). One at a time.

#include <QList>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QString>
#include <QThread>

#include <algorithm>

namespace Bench {

class ScriptCollections {
public:
    ScriptCollections() {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.gc.statistics.debug=true\n"
                                                        "qt.qml.gc.allocatorStats.debug=true"));
        current_ = this;
        otherMessages_ = qInstallMessageHandler(read);
    }
    ~ScriptCollections() {
        qInstallMessageHandler(otherMessages_);
        QLoggingCategory::setFilterRules(QString());
        current_ = nullptr;
    }
    ScriptCollections(const ScriptCollections &) = delete;
    ScriptCollections &operator=(const ScriptCollections &) = delete;

    // Starts counting from a collection of the engine's garbage, which sets the baseline.
    void start(QQmlEngine *engine) {
        engine->collectGarbage();
        collections = 0;
        collectionSteps.clear();
        allocatedBytes = 0;
        markedObjects = 0;
        mostMarkedObjects = 0;
        counting_ = true;
    }
    // Ends counting with a collection (not counted) that adds what was allocated since the last one.
    void stop(QQmlEngine *engine) {
        forced_ = true;
        engine->collectGarbage();
        forced_ = false;
        counting_ = false;
    }

    // Since start(): the collections the engine ran by itself, the script heap's bytes allocated, and
    // the objects those collections marked, in all and at most in one.
    int collections = 0;
    qint64 allocatedBytes = 0;
    qint64 markedObjects = 0;
    qint64 mostMarkedObjects = 0;
    // The objects the last collection marked; -1 before any.
    qint64 lastMarkedObjects = -1;
    // The caller's step (a frame slot, say) it sets as it goes, and the step of each collection counted,
    // to lay the collections beside the slow steps.
    int step = -1;
    QList<int> collectionSteps;

private:
    static void read(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (qstrncmp(context.category ? context.category : "", "qt.qml.gc.", 10) != 0)
            return current_->otherMessages_(type, context, message);
        if (QThread::currentThread() == current_->thread_)
            current_->take(message);
    }

    void take(const QString &message) {
        static const QLatin1String marked(" objects marked"), before("Used memory before GC:"),
            after("Used memory after GC:");
        if (message.endsWith(marked)) {
            lastMarkedObjects = message.chopped(marked.size()).trimmed().toLongLong();
            if (counting_ && !forced_) {
                ++collections;
                collectionSteps.append(step);
                markedObjects += lastMarkedObjects;
                mostMarkedObjects = std::max(mostMarkedObjects, lastMarkedObjects);
            }
        } else if (message.startsWith(before)) {
            if (counting_)
                allocatedBytes += message.mid(before.size()).trimmed().toLongLong() - usedAfter_;
        } else if (message.startsWith(after)) {
            usedAfter_ = message.mid(after.size()).trimmed().toLongLong();
        }
    }

    inline static ScriptCollections *current_ = nullptr;
    QThread *const thread_ = QThread::currentThread();
    QtMessageHandler otherMessages_ = nullptr;
    bool counting_ = false;
    bool forced_ = false;
    qint64 usedAfter_ = 0;
};

} // namespace Bench
