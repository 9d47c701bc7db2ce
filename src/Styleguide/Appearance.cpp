/*
 * Works out whether the interface is dark and tells QML when that changes. One shared object holds
 * the inputs (preferred scheme, system palette, forced-dark tokens), and each later change to them
 * goes through changing(), which compares the outcome before and after. Below it the attached
 * schemes form a chain along the item tree, each caching its own result and passing darkChanged
 * down to the schemes that listen to it.
 */
#include "Styleguide/Appearance.h"

#include "Platform/Async/MainThread.h"
#include "Styleguide/Fonts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickItem>

namespace Styleguide {

bool resolvesDark(Appearance::ColorScheme preferred, bool systemDark, bool forcedDark) {
    if (forcedDark)
        return true;
    switch (preferred) {
    case Appearance::Light:
        return false;
    case Appearance::Dark:
        return true;
    case Appearance::System:
        break;
    }
    return systemDark;
}

QString colorSchemeIconName(Settings::ColorSchemeSetting setting, bool dark) {
    const bool moon = setting == Settings::ColorSchemeSetting::dark ||
                      (setting == Settings::ColorSchemeSetting::system && dark);
    return moon ? QStringLiteral("moon.fill") : QStringLiteral("sun.min.fill");
}

// The fonts are registered before the family is set, so the family can resolve to them. The font
// starts as a copy of the application's, which keeps its size and weight.
void configureAppearance() {
    Appearance::shared();
    registerFonts();
    QFont font = QGuiApplication::font();
    font.setFamily(systemFamily());
    QGuiApplication::setFont(font);
}

Appearance::Appearance()
    : lightColors_(new NamedColors(false, this))
    , darkColors_(new NamedColors(true, this)) {
    readSystemScheme();
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

Appearance *Appearance::shared() {
    Platform::assertMainThread("Appearance::shared");
    static Appearance *const instance = new Appearance;
    return instance;
}

Appearance *Appearance::create(QQmlEngine *, QJSEngine *) {
    Appearance *instance = shared();
    // Without this the engine could take the singleton as its own and delete it, while shared()
    // still hands out the static pointer.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

bool Appearance::dark() const {
    return resolvesDark(preferredScheme_, systemDark_, forcedDark());
}

// Takes the change as a callback so that dark() is evaluated on both sides of it. With a dark
// system, going from System to Dark emits no darkChanged.
void Appearance::changing(const std::function<void()> &change) {
    const bool wasDark = dark();
    change();
    if (dark() != wasDark)
        emit darkChanged();
}

void Appearance::setPreferredScheme(ColorScheme scheme) {
    if (scheme == preferredScheme_)
        return;
    changing([&] { preferredScheme_ = scheme; });
    emit preferredSchemeChanged();
}

int Appearance::requestForcedDark() {
    const int token = nextToken_++;
    // Just the step from no request to one flips forcedDark: with two screens asking, the second
    // request and the first release leave it unsignalled.
    const bool was = forcedDark();
    changing([&] { forcedDarkRequests_.insert(token); });
    if (!was)
        emit forcedDarkChanged();
    return token;
}

void Appearance::releaseForcedDark(int token) {
    // A token already released, or never handed out, stops here, so a second release signals
    // nothing.
    if (!forcedDarkRequests_.count(token))
        return;
    changing([&] { forcedDarkRequests_.erase(token); });
    if (!forcedDark())
        emit forcedDarkChanged();
}

void Appearance::readSystemScheme() {
    // A black window colour (lightness 0) counts as dark, a white one (255) as light; without a
    // GUI application the system counts as light.
    const bool systemDark = qGuiApp && QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (systemDark == systemDark_)
        return;
    changing([&] { systemDark_ = systemDark; });
    emit systemDarkChanged();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        readSystemScheme();
    // False lets the event travel on to the application.
    return false;
}

SchemeAttached::SchemeAttached(QObject *attachee)
    : QObject(attachee) {
    if (auto *item = qobject_cast<QQuickItem *>(attachee))
        connect(item, &QQuickItem::parentChanged, this, &SchemeAttached::follow);
    follow();
}

void SchemeAttached::setForceDark(bool value) {
    if (value == forceDark_)
        return;
    forceDark_ = value;
    emit forceDarkChanged();
    update();
}

// Listens to the nearest item above (its attached scheme, made if needed), or to the appearance at
// the top of the tree.
void SchemeAttached::follow() {
    // The old connection goes first, or an item moved to a new parent would still react to the
    // former one.
    disconnect(aboveConnection_);
    above_.clear();
    auto *item = qobject_cast<QQuickItem *>(parent());
    if (QQuickItem *parentItem = item ? item->parentItem() : nullptr) {
        // Making the parent's scheme runs its constructor, which follows its own parent in turn,
        // so the chain is built up to the root item.
        above_ = qobject_cast<SchemeAttached *>(qmlAttachedPropertiesObject<Scheme>(parentItem, true));
        aboveConnection_ = connect(above_, &SchemeAttached::darkChanged, this, &SchemeAttached::update);
    } else {
        aboveConnection_ =
            connect(Appearance::shared(), &Appearance::darkChanged, this, &SchemeAttached::update);
    }
    update();
}

void SchemeAttached::update() {
    const bool dark = forceDark_ || (above_ ? above_->dark() : Appearance::shared()->dark());
    // An unchanged result ends the spread here: under forceDark, a system change is not passed on
    // to the items below.
    if (dark == dark_)
        return;
    dark_ = dark;
    emit darkChanged();
}

} // namespace Styleguide
