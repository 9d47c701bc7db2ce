#pragma once
// The ask channels the running app has open, held within their limits. Any process of the user may
// open channels on the launch socket, and each may hold a request of up to
// LaunchMessages::maxToInstance before it is whole, so without a bound a few hundred channels hold
// gigabytes. Past a limit a channel is told why (an ask's error, which the command prints) and hung
// up on; which one is chosen so that idle or swollen channels never keep out an ordinary ask, whose
// request is short and whole at once:
// - one channel more than the number: the open channel that has waited longest for its request
//   makes room; when every open channel runs its ask, the newcomer is refused. A run, waiting on a
//   person's answer or sending a long reply, never makes room for another.
// - bytes over the budget: the channel that holds the most makes room (of equals, the one open
//   longest), until what they hold fits again. An ordinary run holds nothing but an answer on its way.
// Main thread.
#include "Platform/Launch/LaunchChannel.h"
#include "Platform/Reactive/Subscription.h"

#include <list>
#include <memory>

namespace VantrelApp {

struct AskChannelLimits {
    // Channels open at once, runs and requests under way together. A person runs a few asks at a
    // time; each channel costs a socket with its buffer (64 KiB) besides what it holds.
    static constexpr int defaultChannels = 16;
    // What the starts sent and the runs have not read yet, all channels together: four requests of
    // the longest a start may send fit at once, and the app grows by a few tens of megabytes at most
    // however many channels come.
    static constexpr qsizetype defaultUnreadBytes = 4 * Platform::LaunchMessages::maxToInstance;
    // From the hand-over until the request is whole: a start sends its request at once, and even the
    // longest crosses a local socket in well under a second; the command itself gives up after two
    // seconds without an answer. Once the request is accepted no time limit applies.
    static constexpr int defaultRequestMs = 10'000;

    int channels = defaultChannels;
    qsizetype unreadBytes = defaultUnreadBytes;
    int requestMs = defaultRequestMs;
};

// Tells the start why its channel is refused (an ask's error), then hangs up.
void refuseAsk(Platform::LaunchChannel &channel, const QString &reason);

class OpenAskChannels : public std::enable_shared_from_this<OpenAskChannels> {
    struct PrivateTag {};

public:
    // A channel's place among the open ones; leaving it (its destruction) frees the place.
    class Place {
    public:
        Place(std::weak_ptr<OpenAskChannels> channels, const Platform::LaunchChannel *channel)
            : channels_(std::move(channels))
            , channel_(channel) {}
        Place(const Place &) = delete;
        Place &operator=(const Place &) = delete;
        ~Place();
        // Its request was accepted: from now on it never makes room for another.
        void accept();
        // Whether it was refused (and closed) to keep within the limits.
        bool isRefused() const;

    private:
        std::weak_ptr<OpenAskChannels> channels_;
        const Platform::LaunchChannel *channel_;
    };

    static std::shared_ptr<OpenAskChannels> make(AskChannelLimits limits);
    OpenAskChannels(PrivateTag, AskChannelLimits limits)
        : limits_(limits) {}

    // Takes channel in, making room as above: its place, or nothing when it was refused (and closed).
    std::unique_ptr<Place> enter(std::shared_ptr<Platform::LaunchChannel> channel);

private:
    struct Entry {
        std::shared_ptr<Platform::LaunchChannel> channel;
        bool accepted = false;
        qsizetype unread = 0;
        Platform::Subscription unreadBytes;
    };

    std::list<Entry>::iterator find(const Platform::LaunchChannel *channel);
    void counted(const Platform::LaunchChannel *channel, qsizetype unread);
    void refuse(std::list<Entry>::iterator entry, const QString &reason);

    AskChannelLimits limits_;
    std::list<Entry> entries_; // in order of arrival
};

} // namespace VantrelApp
