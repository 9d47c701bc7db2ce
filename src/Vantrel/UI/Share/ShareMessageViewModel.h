#pragma once
// The model of the share-as-image screen for one message: the slice of the conversation the picture
// shows (followed while a reply streams into it), the current user for the rows' headers, the dated
// footer (again every 60 s on the clock), and the share flow: Share asks the screen to render the card
// (renderRequested), the picture is encoded and written off the main thread, the share dialog opens
// over it, and its outcome removes the file and, when a target completed, closes the screen
// (closeRequested). The screen calls screenOpened() and screenClosed() around each presentation, which
// start it fresh and remove the file. The conversation screen keeps one per shared message. Main thread.
#include "Analytics/AnalyticsEvent.h"
#include "Platform/Async/Clock.h"
#include "Platform/Async/TaskHandle.h"
#include "Platform/Reactive/Publisher.h"
#include "Tarvik/MessageList.h"
#include "Tarvik/User.h"
#include "Vantrel/UI/Share/SharedPicture.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace Tarvik {
class ConversationCoordinator;
class UserProviderType;
} // namespace Tarvik

namespace Platform {
class Container;
}

namespace Vantrel {

// The base by its full name, which the QML type registration looks it up by.
class ShareMessageViewModel : public Vantrel::SharedPicture {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the conversation screen")
    Q_PROPERTY(QString messageID READ messageID CONSTANT)
    Q_PROPERTY(QString footerText READ footerText NOTIFY footerTextChanged)
    Q_PROPERTY(int messageCount READ messageCount NOTIFY messagesChanged)
    Q_PROPERTY(bool generating READ isGenerating NOTIFY generatingChanged)

public:
    using Tracker = std::function<void(const Analytics::AnalyticsEvent &)>;

    struct Dependencies {
        Platform::Publisher<std::optional<Tarvik::User>> currentUser;
        std::shared_ptr<Platform::Clock> clock;
        ShareImageFiles::Options files;
        ShareTargets targets;
        Tracker track;

        // The user provider's current user, the clock and the tracker of the container; the
        // desktop's own files, and its targets with the viewer through the container's link policy.
        static Dependencies resolve(Platform::Container &container);
    };

    static constexpr std::chrono::seconds footerInterval{60};

    // For the message of that id in the conversation's shown messages, the present list first.
    ShareMessageViewModel(Dependencies dependencies, Platform::Publisher<Tarvik::MessageList> messages,
                          QString messageID, QObject *parent = nullptr);
    ~ShareMessageViewModel() override;

    QString messageID() const { return messageID_; }
    const QList<Tarvik::Message> &messages() const { return messages_; }
    int messageCount() const { return int(messages_.size()); }
    const std::optional<Tarvik::User> &currentUser() const { return currentUser_; }
    QString footerText() const { return footerText_; }
    bool isGenerating() const { return generating_; }

    // Share: the screen answers renderRequested with shareRendered. Ignored while generating.
    Q_INVOKABLE void share();
    // The rendered card; opens the share dialog once its file is written (or could not be).
    Q_INVOKABLE void shareRendered(const QImage &image);
    Q_INVOKABLE void screenOpened();
    Q_INVOKABLE void screenClosed();

signals:
    void footerTextChanged();
    void messagesChanged();
    void currentUserChanged();
    void generatingChanged();
    void renderRequested();
    void closeRequested();

private:
    void updateFooter();
    void setGenerating(bool generating);
    QCoro::Task<void> tickFooter(std::stop_token stop);
    QCoro::Task<void> writeAndPresent(QImage image);

    QString messageID_;
    std::shared_ptr<Platform::Clock> clock_;
    Tracker track_;
    QList<Tarvik::Message> messages_;
    std::optional<Tarvik::User> currentUser_;
    QString footerText_;
    bool generating_ = false;
    Platform::SubscriptionBag bag_;
    Platform::TaskHandle footerTimer_;
};

} // namespace Vantrel
