#include "Platform/Session/ScreenReader.h"

#include <QAccessible>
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
        if (object != &reader_->announcer_)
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
    : bridge_(std::make_unique<Bridge>(this)) {
    announcer_.setObjectName(QStringLiteral("ScreenReaderAnnouncer"));
}

QtScreenReader::~QtScreenReader() = default;

bool QtScreenReader::isRunning() const {
    return QAccessible::isActive();
}

void QtScreenReader::announce(const QString &text) {
    // Qt has no announcement call: an alert event whose source names the text is what readers speak.
    announcer_.setProperty("accessibleName", text);
    QAccessibleEvent alert(&announcer_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    QTimer::singleShot(estimatedSpeakingMs(text), this, [this, text] { emit announcementFinished(text); });
}

int QtScreenReader::estimatedSpeakingMs(const QString &text) {
    return msPerAnnouncement + int(text.size()) * msPerCharacter;
}

} // namespace Platform::Session
