#pragma once
// Banner cards for the scenes: an info banner with a close button, an outage banner with its link,
// an error banner, and a recording with a time and a few levels. QML reads it as the singleton
// BannerScenes.
#include "Vantrel/UI/Banners/BannerCardModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class BannerScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE Vantrel::BannerCardModel *info();
    Q_INVOKABLE Vantrel::BannerCardModel *outage();
    Q_INVOKABLE Vantrel::BannerCardModel *error();
    Q_INVOKABLE Vantrel::BannerCardModel *recording();

private:
    Vantrel::BannerCardModel *card(Vantrel::BannerStyle style);
};
