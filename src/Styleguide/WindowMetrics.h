#pragma once
// The safe-area insets of the app's window: the parts a phone's notch and home bar cover. The
// desktop has none, so they are zero unless a test or a scene sets them. One process-wide instance.
// Main thread.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Styleguide {

class WindowMetrics final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double top MEMBER top_ NOTIFY insetsChanged)
    Q_PROPERTY(double left MEMBER left_ NOTIFY insetsChanged)
    Q_PROPERTY(double bottom MEMBER bottom_ NOTIFY insetsChanged)
    Q_PROPERTY(double right MEMBER right_ NOTIFY insetsChanged)

public:
    static WindowMetrics *shared();
    static WindowMetrics *create(QQmlEngine *, QJSEngine *);

signals:
    void insetsChanged();

private:
    WindowMetrics() = default;

    double top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
};

} // namespace Styleguide
