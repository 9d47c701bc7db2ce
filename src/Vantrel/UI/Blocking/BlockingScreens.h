#pragma once
// What the outage, sunset and unsupported-country screens share with the app: the navigation event
// each sends every time it is shown, the links they open (the service's through ServiceLinks), the
// outage screen's poem, and the supported-countries page. The root view model makes one and hands it
// to each of these screens. Main thread.
#include "Vantrel/SharedServices.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class BlockingScreens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view model")
    Q_PROPERTY(QString poemPrompt READ poemPrompt CONSTANT)
    Q_PROPERTY(QString poem READ poem CONSTANT)
    Q_PROPERTY(QUrl supportedCountriesUrl READ supportedCountriesUrl CONSTANT)

public:
    enum Screen { Failwhale, Sunset, UnsupportedCountry };
    Q_ENUM(Screen)

    // track takes the navigation events; links open through links.
    BlockingScreens(Tracker track, std::shared_ptr<TVKMarkdown::LinkPolicy> links, QObject *parent = nullptr);

    // The user's line and the assistant's verse of the outage screen.
    static QString poemPrompt();
    static QString poem();
    static QUrl supportedCountriesUrl();

    Q_INVOKABLE void shown(Screen screen) const;
    // A link of the service's documents (outage, sunset).
    Q_INVOKABLE bool openServiceLink(const QUrl &url) const;
    // The supported-countries page, our own.
    Q_INVOKABLE void openSupportedCountries() const;

private:
    Tracker track_;
    std::shared_ptr<TVKMarkdown::LinkPolicy> links_;
};

} // namespace Vantrel
