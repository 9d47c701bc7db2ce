#pragma once
// Carries a text to other apps by dragging, for QML, through the Markdown views' drag. A drag to
// other apps exists only in a desktop session. Main thread.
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
