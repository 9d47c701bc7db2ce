#pragma once
// The scheme the interface is drawn in. It is the user's choice when there is one, else the
// system's (the lightness of the application palette's window colour: Qt 6.4 has no colour-scheme
// interface), and dark regardless while any whole screen asks for it (start-up progress, launch).
// A subtree can ask for dark on its own with the attached property Scheme.forceDark; items read
// Scheme.dark and Scheme.colors, which follow the nearest such request above them, else Appearance.
// Main thread.
#include "Settings/ColorSchemeSetting.h"
#include "Styleguide/NamedColors.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <set>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace Styleguide {

class Appearance final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ColorScheme preferredScheme READ preferredScheme WRITE setPreferredScheme NOTIFY
                   preferredSchemeChanged)
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool forcedDark READ forcedDark NOTIFY forcedDarkChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // Untyped for QML: the colours' names come from a table that qmllint cannot see, so as a typed map
    // every colour read would be a warning.
    Q_PROPERTY(QVariant colors READ colorsValue NOTIFY darkChanged)

public:
    // The values of the root view model's preferred scheme, so that the two bind directly.
    enum ColorScheme { System = 0, Light = 1, Dark = 2 };
    Q_ENUM(ColorScheme)

    // The one instance of the process, made on first use.
    static Appearance *shared();
    // The QML engine's instance: the shared one, which the engine does not own.
    static Appearance *create(QQmlEngine *, QJSEngine *);

    ColorScheme preferredScheme() const { return preferredScheme_; }
    void setPreferredScheme(ColorScheme scheme);
    bool systemDark() const { return systemDark_; }
    bool forcedDark() const { return !forcedDarkRequests_.empty(); }
    bool dark() const;
    NamedColors *colors() const { return colorsFor(dark()); }
    NamedColors *colorsFor(bool dark) const { return dark ? darkColors_ : lightColors_; }
    QVariant colorsValue() const { return QVariant::fromValue<QObject *>(colors()); }

    // A whole screen asks for dark while it shows; the token ends the request (once).
    Q_INVOKABLE int requestForcedDark();
    Q_INVOKABLE void releaseForcedDark(int token);

signals:
    void preferredSchemeChanged();
    void systemDarkChanged();
    void forcedDarkChanged();
    void darkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Appearance();
    void readSystemScheme();
    void changing(const std::function<void()> &change);

    ColorScheme preferredScheme_ = System;
    bool systemDark_ = false;
    std::set<int> forcedDarkRequests_;
    int nextToken_ = 1;
    NamedColors *lightColors_;
    NamedColors *darkColors_;
};

// The rule: forced dark wins, then the user's choice, then the system.
bool resolvesDark(Appearance::ColorScheme preferred, bool systemDark, bool forcedDark);

// The symbol of the appearance setting: the moon for dark, the sun for light; the system choice
// shows the scheme in effect.
QString colorSchemeIconName(Settings::ColorSchemeSetting setting, bool dark);

// The app's appearance set-up, once at start: follows the system's scheme from now on, loads the
// type scale's fonts and makes the system family the application's font.
void configureAppearance();

class SchemeAttached final : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool forceDark READ forceDark WRITE setForceDark NOTIFY forceDarkChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // Untyped for QML, as Appearance.colors.
    Q_PROPERTY(QVariant colors READ colorsValue NOTIFY darkChanged)

public:
    explicit SchemeAttached(QObject *attachee);

    bool forceDark() const { return forceDark_; }
    void setForceDark(bool value);
    bool dark() const { return dark_; }
    QQmlPropertyMap *colors() const { return Appearance::shared()->colorsFor(dark_); }
    QVariant colorsValue() const { return QVariant::fromValue<QObject *>(colors()); }

signals:
    void forceDarkChanged();
    void darkChanged();

private:
    void follow();
    void update();

    bool forceDark_ = false;
    bool dark_ = false;
    QPointer<SchemeAttached> above_;
    QMetaObject::Connection aboveConnection_;
};

// Scheme.forceDark: true on an item makes it and everything inside it dark.
class Scheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Scheme is an attached property")
    QML_ATTACHED(Styleguide::SchemeAttached)

public:
    static SchemeAttached *qmlAttachedProperties(QObject *object) { return new SchemeAttached(object); }
};

} // namespace Styleguide
