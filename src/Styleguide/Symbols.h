#pragma once
// The symbols the screens name (the platform's symbol names, such as "xmark.circle.fill"), each
// drawn from one SVG of a vendored, permissively licensed set (Symbols/, with its licence), and
// circled numbers ("12.circle.fill", 0 to 50), which are drawn as a circle and a number. The app's
// logo is a vector of the same kind. Views draw a symbol's paths filled in one colour.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace Styleguide {

struct VectorPath {
    QString d; // SVG path data
    bool evenOdd = false;
    bool operator==(const VectorPath &) const = default;
};

struct VectorShape {
    double width = 0, height = 0; // the view box, from its origin
    QList<VectorPath> paths;
    bool operator==(const VectorShape &) const = default;
};

// The paths of an SVG document (path and circle elements); nothing for one that does not parse or
// draws nothing.
std::optional<VectorShape> parseVectorShape(const QByteArray &svg);

// The resource of the symbol; nothing for a name the set does not map.
std::optional<QString> symbolResource(QStringView name);
// The number of a circled-number symbol; nothing for any other name.
std::optional<int> circledNumber(QStringView name);
// The resource of one of the app's own images (such as "QRM4Icon"), drawn like a symbol; nothing for a
// name the app has no image of.
std::optional<QString> imageResource(QStringView name);
// Every symbol name the screens use, for the scenes and the tests.
QStringList knownSymbolNames();

class Symbols final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Symbols *create(QQmlEngine *, QJSEngine *) { return new Symbols; }

    // {width, height, paths: [{d, evenOdd}]} for a mapped symbol, {number} for a circled number, and
    // an empty object (with a log line) for an unknown name.
    Q_INVOKABLE QVariantMap symbol(const QString &name) const;
    Q_INVOKABLE QVariantMap logo() const;
    // An image of the app, as symbol() gives a symbol; empty (with a log line) for an unknown name.
    Q_INVOKABLE QVariantMap image(const QString &name) const;
    Q_INVOKABLE QStringList names() const { return knownSymbolNames(); }

private:
    Symbols() = default;
};

} // namespace Styleguide
