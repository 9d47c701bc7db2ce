/*
 * Drives the screen that shares messages as a picture. User and message subscriptions feed the
 * picture's content, and a timer keeps its footer current. A share is a round trip: share() sets
 * generating_ and asks the view to render, the view hands the image to shareRendered, and
 * writeAndPresent passes it on and clears the flag. generating_ thus admits one share at a time,
 * and clearing it on closing turns away an image that arrives late.
 */
#include "Vantrel/UI/Share/ShareMessageViewModel.h"

#include "Platform/Async/MainThread.h"
#include "Platform/Async/Spawn.h"
#include "Platform/Container/Container.h"
#include "Tarvik/DomainServices.h"
#include "Tarvik/UserProvider.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/Share/ShareFooter.h"
#include "Vantrel/UI/Share/SharedMessages.h"

#include <QPointer>

namespace Vantrel {

ShareMessageViewModel::Dependencies
ShareMessageViewModel::Dependencies::resolve(Platform::Container &container) {
    const auto tracker = *container.resolve(trackerKey);
    return {
        .currentUser = container.resolve(Tarvik::userProviderKey)->currentUserPublisher(),
        .clock = container.resolve(clockKey),
        .files = {},
        .targets = ShareTargets(container.resolve(linkPolicyKey)),
        .track = [tracker](const Analytics::AnalyticsEvent &event) { tracker(event, std::nullopt); },
    };
}

ShareMessageViewModel::ShareMessageViewModel(Dependencies dependencies,
                                             Platform::Publisher<Tarvik::MessageList> messages,
                                             QString messageID, QObject *parent)
    : SharedPicture(std::move(dependencies.files), std::move(dependencies.targets), parent)
    , messageID_(std::move(messageID))
    , clock_(std::move(dependencies.clock))
    , track_(std::move(dependencies.track)) {
    Platform::assertMainThread("ShareMessageViewModel");
    // The coroutine reads clock_, which the initialiser list has already set.
    footerTimer_ =
        Platform::TaskHandle::start([this](std::stop_token stop) { return tickFooter(std::move(stop)); });
    bag_ += dependencies.currentUser.subscribe(this, [this](const std::optional<Tarvik::User> &user) {
        if (currentUser_ == user)
            return;
        currentUser_ = user;
        emit currentUserChanged();
    });
    bag_ += messages.subscribe(this, [this](const Tarvik::MessageList &list) {
        // The list is reduced to the shared messages before comparing, so a change elsewhere in
        // the conversation emits nothing and causes no new layout.
        auto shown = sharedMessages(list, messageID_);
        if (shown == messages_)
            return;
        messages_ = std::move(shown);
        emit messagesChanged();
    });
    // A completed share ends the screen.
    connect(sheet(), &ShareSheetController::didCompleteChanged, this, [this] {
        // The change to false, as when the screen is opened again, must not close it.
        if (sheet()->didComplete())
            emit closeRequested();
    });
    // The timer sleeps before its first update, so the first text is set here.
    updateFooter();
}

ShareMessageViewModel::~ShareMessageViewModel() = default;

void ShareMessageViewModel::updateFooter() {
    footerText_ = shareFooterText(clock_->now());
    emit footerTextChanged();
}

QCoro::Task<void> ShareMessageViewModel::tickFooter(std::stop_token stop) {
    // The object may be gone when the sleep ends. The clock is held by a local copy, and members
    // are touched only after self is checked.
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

// A second press during a share is neither tracked nor rendered.
void ShareMessageViewModel::share() {
    if (generating_)
        return;
    track_(Analytics::AnalyticsEvent::share(Analytics::ShareEvent::shareScreenshot));
    // Set before the signal: a view that renders within its slot calls shareRendered at once,
    // which drops images while the flag is off.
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
    // Presenting suspends, and the view model may be destroyed meanwhile, so the flag is reset
    // only if it still exists.
    if (self)
        setGenerating(false);
}

// Clears what an earlier showing left behind, so that its completed share does not count for this
// one.
void ShareMessageViewModel::screenOpened() {
    setGenerating(false);
    sheet()->setPresented(false);
    sheet()->setDidComplete(false);
}

void ShareMessageViewModel::screenClosed() {
    // A write still running is dropped: it finds the clean-up done and removes its file.
    setGenerating(false);
    sheet()->setPresented(false);
    // Called even if no share was finished, since it also marks a running write as too late.
    files().removeTemporaryFiles();
}

} // namespace Vantrel
