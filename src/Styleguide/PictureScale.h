#pragma once
// The scale at which a picture of the scene is being rendered (a grab that is saved or shared), 1
// when none is. Under the software scene graph shapes are drawn through layers of pixels (see
// ShapeInWindow), sized for the window; while a picture is rendered at a larger scale they hold that
// many more pixels, so that its symbols are as sharp as its text. One process-wide instance.
// Main thread.
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace Styleguide {

class PictureScale final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double value READ value NOTIFY valueChanged)

public:
    static PictureScale *shared();
    static PictureScale *create(QQmlEngine *, QJSEngine *);

    // The largest scale of the pictures being rendered, 1 when none is.
    double value() const;

    // A picture being rendered at a scale, from construction to destruction.
    class Rendering {
    public:
        explicit Rendering(double scale);
        ~Rendering();
        Rendering(const Rendering &) = delete;
        Rendering &operator=(const Rendering &) = delete;

    private:
        double scale_;
    };

signals:
    void valueChanged();

private:
    PictureScale() = default;
    void change(const std::function<void()> &edit);

    QList<double> rendering_;
};

} // namespace Styleguide
