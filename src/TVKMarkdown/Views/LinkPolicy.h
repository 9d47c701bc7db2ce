#pragma once
// The one rule for every link the app opens from content it did not write (reply text, image
// locations): http and https go to the desktop's browser, mailto to its mail client. Citation data:
// URLs and the app's own scheme are never opened from reply text, and anything else stays text
// without an action; each refusal is logged with the scheme alone (the rest may hold the user's data).
// A link the rule allows but nothing on the desktop takes (no browser is set up) is published, so
// that the window can show its address for the user to open by hand; so is a file of the app's own
// that nothing opened (no image viewer), to show where it lies. Main thread.
#include "Platform/Reactive/EventStream.h"

#include <QUrl>

#include <functional>
#include <memory>

class QQmlEngine;

namespace TVKMarkdown {

class LinkPolicy {
public:
    enum class Decision { OpenInBrowser, OpenInMailClient, Refuse };
    // Hands a URL to the desktop: false when nothing took it (no browser or mail client could be
    // started). Tests record instead.
    using Opener = std::function<bool(const QUrl &)>;

    // Opens what the rule allows through opener; by default the desktop's browser and mail client.
    explicit LinkPolicy(Opener opener = {});

    static Decision decide(const QUrl &url);

    // Opens the URL when the rule allows it; true when the desktop took it, false when the rule
    // refused it or nothing on the desktop could open it (then it goes to unopenedLinks()).
    bool open(const QUrl &url) const;
    // Opens a file the app wrote (a shared picture, for the image viewer) with the desktop's handler
    // of its type; true when the desktop took it. When nothing did, it goes to unopenedLinks() too.
    // Anything but a local file opens nothing.
    bool openFile(const QUrl &file) const;

    // The views that engine shows open their links through policy (view models made in C++ are
    // given theirs).
    static void provide(QQmlEngine &engine, std::shared_ptr<LinkPolicy> policy);
    // The policy of the engine that made object; null when it was given none, and then nothing opens.
    static std::shared_ptr<LinkPolicy> of(const QObject *object);

    // The links the rule allowed, and the app's files, that nothing on the desktop took, as they come.
    Platform::Publisher<QUrl> unopenedLinks() const { return unopened_.publisher(); }

private:
    Opener opener_;
    Platform::EventStream<QUrl> unopened_;
};

} // namespace TVKMarkdown
