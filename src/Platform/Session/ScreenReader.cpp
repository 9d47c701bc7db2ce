#include "Platform/Session/ScreenReader.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace Platform::Session {

namespace {
// Speaking rate of a screen reader at its default speed, and the pause around a text.
constexpr int msPerCharacter = 60;
constexpr int msPerAnnouncement = 400;

std::vector<QtScreenReader::Bridge *> &bridges() {
    static std::vector<QtScreenReader::Bridge *> list;
    return list;
}
QAccessible::UpdateHandler previousHandler = nullptr;

void forwardUpdate(QAccessibleEvent *event);

// What announcements come from. Qt sends an event on only when the object has an accessible
// interface, and a plain object has none: this one is an alert message named by the text being
// spoken, with no place on screen.
class Announcer final : public QObject {
public:
    QString text;
};

class AnnouncerInterface final : public QAccessibleObject {
public:
    explicit AnnouncerInterface(Announcer *announcer)
        : QAccessibleObject(announcer) {}

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? static_cast<Announcer *>(object())->text : QString();
    }
    QAccessible::Role role() const override { return QAccessible::AlertMessage; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.offscreen = true;
        return state;
    }
};

QAccessibleInterface *announcerFactory(const QString &, QObject *object) {
    if (auto *announcer = dynamic_cast<Announcer *>(object))
        return new AnnouncerInterface(announcer);
    return nullptr;
}
} // namespace

class QtScreenReader::Bridge final : public QAccessible::ActivationObserver {
public:
    explicit Bridge(QtScreenReader *reader)
        : reader_(reader) {
        QAccessible::installActivationObserver(this);
        if (bridges().empty())
            previousHandler = QAccessible::installUpdateHandler(&forwardUpdate);
        bridges().push_back(this);
    }
    ~Bridge() override {
        QAccessible::removeActivationObserver(this);
        std::erase(bridges(), this);
        if (bridges().empty())
            QAccessible::installUpdateHandler(previousHandler);
    }
    void accessibilityActiveChanged(bool) override { emit reader_->runningChanged(); }
    void focused(QObject *object) {
        if (object != reader_->announcer_.get())
            emit reader_->focusChanged(object ? object->objectName() : QString());
    }

private:
    QtScreenReader *reader_;
};

namespace {
void forwardUpdate(QAccessibleEvent *event) {
    if (previousHandler)
        previousHandler(event);
    if (event->type() != QAccessible::Focus)
        return;
    for (auto *bridge : bridges())
        bridge->focused(event->object());
}
} // namespace

QtScreenReader::QtScreenReader()
    : bridge_(std::make_unique<Bridge>(this))
    , announcer_(std::make_unique<Announcer>()) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&announcerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    announcer_->setObjectName(QStringLiteral("ScreenReaderAnnouncer"));
}

QtScreenReader::~QtScreenReader() = default;

bool QtScreenReader::isRunning() const {
    return QAccessible::isActive();
}

void QtScreenReader::announce(const QString &text) {
    // Qt has no announcement call: an alert event whose source names the text is what readers speak.
    // The name changes first, so that a bridge that caches names reads the new one.
    static_cast<Announcer *>(announcer_.get())->text = text;
    QAccessibleEvent named(announcer_.get(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(announcer_.get(), QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    QTimer::singleShot(estimatedSpeakingMs(text), this, [this, text] { emit announcementFinished(text); });
}

int QtScreenReader::estimatedSpeakingMs(const QString &text) {
    return msPerAnnouncement + int(text.size()) * msPerCharacter;
}

} // namespace Platform::Session
