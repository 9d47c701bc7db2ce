#pragma once
// The app's one window as QML sees it: the start-up progress view until the one-shot migrations
// have run, then the root view over the root view model. A failed migration is logged and the app
// goes on: its stamp is stored all the same, so keeping the progress view would only hold the user
// for this run. Main thread.
#include "Logging/Log.h"
#include "Platform/Container/Container.h"
#include "Platform/Reactive/Publisher.h"
#include "Vantrel/RootViewModel.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Root/UnopenedLink.h"
#include "Vantrel/UI/Voice/MicrophoneAccess.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Vantrel {

class AppScene : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(Vantrel::RootViewModel *rootViewModel READ rootViewModel CONSTANT)
    Q_PROPERTY(bool migrationsComplete READ migrationsComplete NOTIFY migrationsCompleteChanged)
    // The microphone question and page, which the window shows over any screen.
    Q_PROPERTY(Vantrel::MicrophoneAccess *microphoneAccess READ microphoneAccess CONSTANT)
    // The address of a link no browser opened, which the window shows over any screen.
    Q_PROPERTY(Vantrel::UnopenedLink *unopenedLink READ unopenedLink CONSTANT)

public:
    struct Dependencies {
        // The system's screenshot notifications, followed while the root content is shown.
        Platform::Publisher<std::monostate> screenshots;
        Tracker track;
        Logging::Log log;
        std::shared_ptr<MicrophoneAccess> microphoneAccess;
        // The links nothing on the desktop opened: the link policy's.
        Platform::Publisher<QUrl> unopenedLinks;

        static Dependencies resolve(Platform::Container &container);
    };

    // Takes root as a child.
    AppScene(RootViewModel *root, Dependencies dependencies, QObject *parent = nullptr);

    RootViewModel *rootViewModel() const { return root_; }
    bool migrationsComplete() const { return migrationsComplete_; }
    MicrophoneAccess *microphoneAccess() const { return dependencies_.microphoneAccess.get(); }
    UnopenedLink *unopenedLink() const { return unopenedLink_; }

    // The progress view came on screen: run the migrations, then show the root content. Acts once.
    Q_INVOKABLE void checkForMigrations();
    // The root content came on screen.
    Q_INVOKABLE void rootContentAppeared();

signals:
    void migrationsCompleteChanged();

private:
    static QCoro::Task<void> runMigrations(QPointer<AppScene> self);

    RootViewModel *root_;
    Dependencies dependencies_;
    UnopenedLink *unopenedLink_;
    bool migrationsStarted_ = false;
    bool migrationsComplete_ = false;
    Platform::Subscription screenshots_;
};

} // namespace Vantrel
