#pragma once
// What the outage, sunset and unsupported-country screens share with the app: the navigation event
// each sends every time it is shown, the links they open (the service's through ServiceLinks), the
// outage screen's poem, and the supported-countries page. Main thread.
#include "Analytics/AnalyticsEvent.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace Vantrel {

class BlockingScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString poemPrompt READ poemPrompt CONSTANT)
    Q_PROPERTY(QString poem READ poem CONSTANT)
    Q_PROPERTY(QUrl supportedCountriesUrl READ supportedCountriesUrl CONSTANT)

public:
    enum Screen { Failwhale, Sunset, UnsupportedCountry };
    Q_ENUM(Screen)

    using Tracker = std::function<void(const Analytics::AnalyticsEvent &)>;

    explicit BlockingScreens(QObject *parent = nullptr);

    // The user's line and the assistant's verse of the outage screen.
    static QString poemPrompt();
    static QString poem();
    static QUrl supportedCountriesUrl();

    Q_INVOKABLE void shown(Screen screen) const;
    // A link of the service's documents (outage, sunset).
    Q_INVOKABLE bool openServiceLink(const QUrl &url) const;
    // The supported-countries page, our own.
    Q_INVOKABLE void openSupportedCountries() const;

    // Where navigation events go; by default the process-wide analytics.
    static void setTracker(Tracker tracker);
};

} // namespace Vantrel
