#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include "Analytics/Analytics.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/Spawn.h"
#include "Tarvik/ConversationCoordinator.h"
#include "Tarvik/UserProvider.h"
#include "Vantrel/UI/Share/ShareFooter.h"
#include "Vantrel/UI/Share/SharedMessages.h"

#include <QPointer>

namespace Vantrel {

ShareMessageViewModel::ShareMessageViewModel(QString messageID, Dependencies dependencies, QObject *parent)
    : SharedPicture(std::move(dependencies.files), std::move(dependencies.targets), parent)
    , messageID_(std::move(messageID))
    , clock_(std::move(dependencies.clock))
    , track_(dependencies.track
                 ? std::move(dependencies.track)
                 : Tracker([](const Analytics::AnalyticsEvent &event) { Analytics::track(event); })) {
    Platform::assertMainThread("ShareMessageViewModel");
    footerTimer_ =
        Platform::TaskHandle::start([this](std::stop_token stop) { return tickFooter(std::move(stop)); });
    bag_ += dependencies.currentUser.subscribe(this, [this](const std::optional<Tarvik::User> &user) {
        if (currentUser_ == user)
            return;
        currentUser_ = user;
        emit currentUserChanged();
    });
    bag_ += dependencies.messages.subscribe(this, [this](const Tarvik::MessageList &list) {
        auto shown = sharedMessages(list, messageID_);
        if (shown == messages_)
            return;
        messages_ = std::move(shown);
        emit messagesChanged();
    });
    // A completed share ends the screen.
    connect(sheet(), &ShareSheetController::didCompleteChanged, this, [this] {
        if (sheet()->didComplete())
            emit closeRequested();
    });
    updateFooter();
}

std::unique_ptr<ShareMessageViewModel>
ShareMessageViewModel::make(const Tarvik::ConversationCoordinator &coordinator,
                            const Tarvik::UserProviderType &userProvider, QString messageID) {
    Dependencies dependencies{coordinator.messagesPublisher(),
                              userProvider.currentUserPublisher(),
                              std::make_shared<Platform::SystemClock>(),
                              {},
                              ShareTargets(),
                              {}};
    return std::make_unique<ShareMessageViewModel>(std::move(messageID), std::move(dependencies));
}

ShareMessageViewModel::~ShareMessageViewModel() = default;

void ShareMessageViewModel::updateFooter() {
    footerText_ = shareFooterText(clock_->now());
    emit footerTextChanged();
}

QCoro::Task<void> ShareMessageViewModel::tickFooter(std::stop_token stop) {
    QPointer<ShareMessageViewModel> self(this);
    const auto clock = clock_;
    for (;;) {
        co_await clock->sleep(std::chrono::duration_cast<std::chrono::milliseconds>(footerInterval), stop);
        if (!self)
            co_return;
        self->updateFooter();
    }
}

void ShareMessageViewModel::setGenerating(bool generating) {
    if (generating_ == generating)
        return;
    generating_ = generating;
    emit generatingChanged();
}

void ShareMessageViewModel::share() {
    if (generating_)
        return;
    track_(Analytics::AnalyticsEvent::share(Analytics::ShareEvent::shareScreenshot));
    setGenerating(true);
    emit renderRequested();
}

void ShareMessageViewModel::shareRendered(const QImage &image) {
    if (!generating_)
        return;
    Platform::spawn(writeAndPresent(image));
}

QCoro::Task<void> ShareMessageViewModel::writeAndPresent(QImage image) {
    QPointer<ShareMessageViewModel> self(this);
    co_await present(std::move(image), [this] { return generating_; });
    if (self)
        setGenerating(false);
}

void ShareMessageViewModel::screenOpened() {
    setGenerating(false);
    sheet()->setPresented(false);
    sheet()->setDidComplete(false);
}

void ShareMessageViewModel::screenClosed() {
    // A write still running is dropped: it finds the clean-up done and removes its file.
    setGenerating(false);
    sheet()->setPresented(false);
    files().removeTemporaryFiles();
}

} // namespace Vantrel
