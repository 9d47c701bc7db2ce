#pragma once
// Carries a text to other apps by dragging. The drag runs its own loop until the drop, so it starts
// from a queued call of its own (no other queued call runs inside it) and uses nothing of the view
// that asked. A drag to other apps exists only in a desktop session. Main thread.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class TextDrag : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TextDrag(QObject *parent = nullptr);

    // False, and no drag, for an empty text.
    Q_INVOKABLE bool start(const QString &text);
};

} // namespace Vantrel
