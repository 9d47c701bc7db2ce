#pragma once
// The main screen's view models for the scenes: the app's own services on the local emulator, not
// signed in (but for the chat mid-stream), the conversation area over the real message list,
// preferences in a temporary folder. A titled screen shows "Trip", a chat already on the backend. QML reads
// it as the singleton MainScenes, made anew for each scene, and so each has its own services.
#include "Vantrel/UI/Main/ConversationRootViewModel.h"

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace TestSupport {
class EmulatorMainScreen;
}

class MainScenes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    MainScenes();
    ~MainScenes() override;

    // The screen's model: a new chat, or the titled chat; the first-run disclosures only when asked.
    Q_INVOKABLE Vantrel::ConversationRootViewModel *screenModel(bool titled, bool firstRun);
    // A new chat, signed in, whose first reply streams and never ends: the screen mid-stream.
    Q_INVOKABLE Vantrel::ConversationRootViewModel *streamingModel();
    // The titled screen, signed in, over a history of past chats spread from today back to last year
    // (on the emulator, listed as the app lists them); with history off, the setting is off too.
    Q_INVOKABLE Vantrel::ConversationRootViewModel *historyModel(bool historyOff);
    // An item of the screen or of what it presents, by its object name; null when there is none.
    Q_INVOKABLE QObject *find(QQuickItem *screen, const QString &objectName) const;
    // What a user's action sets off: the signal of the screen's item of that name (the menu
    // button's tap, a menu entry chosen), so that the screen's own handlers present what follows.
    Q_INVOKABLE void act(QQuickItem *screen, const QString &objectName, const QString &signal);

private:
    std::unique_ptr<TestSupport::EmulatorMainScreen> world_;
};
