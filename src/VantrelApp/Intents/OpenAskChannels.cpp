/*
 * Keeps the list of open channels within a count and a byte budget by refusing channels when a
 * limit is passed. enter adds an entry and subscribes to its channel's unread bytes; each report
 * goes to counted, which sheds the largest holders while the sum is too high. A Place holds just a
 * weak link and a key, so its entry can vanish before it does. Entries are therefore looked up
 * anew by key.
 */
#include "VantrelApp/Intents/OpenAskChannels.h"

#include "VantrelApp/Intents/AskProtocol.h"

#include <algorithm>
#include <numeric>

namespace VantrelApp {

using Platform::LaunchChannel;

namespace {

QString tooMany() {
    return QStringLiteral(
        "The running Vantrel has too many asks open at once. Try again when one has ended.");
}

QString tooLong() {
    return QStringLiteral(
        "The asks sent to the running Vantrel are too long all together. Try again when one has ended.");
}

} // namespace

OpenAskChannels::Place::~Place() {
    if (const auto channels = channels_.lock()) {
        if (const auto entry = channels->find(channel_); entry != channels->entries_.end())
            channels->entries_.erase(entry);
    }
}

void OpenAskChannels::Place::accept() {
    if (const auto channels = channels_.lock()) {
        if (const auto entry = channels->find(channel_); entry != channels->entries_.end())
            entry->accepted = true;
    }
}

bool OpenAskChannels::Place::isRefused() const {
    const auto channels = channels_.lock();
    // An entry missing while its Place lives can only have been refused. Once the list itself is
    // gone the answer is false.
    return channels && channels->find(channel_) == channels->entries_.end();
}

void refuseAsk(LaunchChannel &channel, const QString &reason) {
    channel.send(encodeReply(AskFailure{reason}));
    channel.close();
}

std::shared_ptr<OpenAskChannels> OpenAskChannels::make(AskChannelLimits limits) {
    return std::make_shared<OpenAskChannels>(PrivateTag{}, limits);
}

std::unique_ptr<OpenAskChannels::Place> OpenAskChannels::enter(std::shared_ptr<LaunchChannel> channel) {
    if (qsizetype(entries_.size()) >= limits_.channels) {
        // Entries stand in order of arrival, so the first one not accepted has waited longest.
        // With a limit of 16, the 17th channel takes its place.
        const auto waiting = std::find_if(entries_.begin(), entries_.end(),
                                          [](const Entry &entry) { return !entry.accepted; });
        if (waiting == entries_.end()) {
            refuseAsk(*channel, tooMany());
            return nullptr;
        }
        refuse(waiting, tooMany());
    }
    // The entry must be in the list before the subscription, whose first report looks it up by
    // key.
    Entry &entered = entries_.emplace_back();
    entered.channel = std::move(channel);
    const LaunchChannel *key = entered.channel.get();
    // Told at once what the first line brought, which may make room at once: this channel too may go.
    Platform::Subscription unreadBytes = entered.channel->unreadBytes().subscribe(
        std::weak_ptr<void>(weak_from_this()),
        [this, key](const qsizetype &unread) { counted(key, unread); });
    // The reference from above may dangle if that report refused this channel, so the entry is
    // searched for again before it is touched.
    const auto entry = find(key);
    if (entry == entries_.end())
        return nullptr;
    entry->unreadBytes = std::move(unreadBytes);
    return std::make_unique<Place>(weak_from_this(), key);
}

std::list<OpenAskChannels::Entry>::iterator OpenAskChannels::find(const LaunchChannel *channel) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [channel](const Entry &entry) { return entry.channel.get() == channel; });
}

void OpenAskChannels::counted(const LaunchChannel *channel, qsizetype unread) {
    if (const auto entry = find(channel); entry != entries_.end())
        entry->unread = unread;
    const auto total = [this] {
        return std::accumulate(entries_.begin(), entries_.end(), qsizetype(0),
                               [](qsizetype sum, const Entry &entry) { return sum + entry.unread; });
    };
    // With a budget of 4 and channels holding 1, 3 and 1, the sum of 5 drops the one with 3 and
    // leaves 2. Accepted runs count and can be chosen too.
    while (!entries_.empty() && total() > limits_.unreadBytes) {
        refuse(std::max_element(entries_.begin(), entries_.end(),
                                [](const Entry &a, const Entry &b) { return a.unread < b.unread; }),
               tooLong());
    }
}

void OpenAskChannels::refuse(std::list<Entry>::iterator entry, const QString &reason) {
    // This copy keeps the channel alive once its entry is erased. Erasing comes first, so anything
    // that sending or closing sets off finds the entry already gone.
    const std::shared_ptr<LaunchChannel> channel = entry->channel;
    entries_.erase(entry);
    refuseAsk(*channel, reason);
}

} // namespace VantrelApp
