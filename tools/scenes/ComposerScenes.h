#pragma once
// Composer models for the scenes: the composer's own model over a keyboard of a chosen direction,
// the new-chat slide and the suggestions strip, all over a haptic engine that plays nothing and
// analytics that go nowhere. QML reads it as the singleton ComposerScenes.
#include "Vantrel/UI/MessageInput/ComposerLogic.h"
#include "Vantrel/UI/MessageInput/NewChatSlideModel.h"
#include "Vantrel/UI/MessageInput/SuggestionStripModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ComposerScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // A model holding text, its keyboard writing right to left when asked.
    Q_INVOKABLE Vantrel::ComposerLogic *composer(const QString &text, bool rightToLeftKeyboard = false);
    Q_INVOKABLE Vantrel::NewChatSlideModel *slide();
    Q_INVOKABLE Vantrel::SuggestionStripModel *suggestions(const QStringList &texts);
};
