#pragma once
// The history list's content as values: one item per listed conversation that the search keeps,
// grouped into runs of equal date titles. A search reads a snapshot of the list, so that it can run
// on a worker while the conversations' trees change on the main thread; the date titles are worked
// out on the main thread (the date formatter lives there).
#include "Tarvik/Conversation.h"
#include "Vantrel/UI/History/HistoryDateFormatter.h"

#include <QList>
#include <QString>

#include <optional>
#include <stop_token>

namespace Vantrel {

// What a search reads of one conversation: its title and the user and assistant messages of its
// shown branch, newest first. Contents are implicitly shared, so the copy costs little, and later
// changes to the conversation's tree leave it as it was. Made on the main thread, read on any.
struct HistorySearchEntry {
    struct Message {
        QString id;
        API::Content content;
    };

    QString conversationID;
    Tarvik::Instant date;
    std::optional<QString> title;
    QList<Message> messages;

    static HistorySearchEntry of(const Tarvik::Conversation &conversation);
};

// The first conversation of each id, in list order, as the search reads them. Main thread.
QList<HistorySearchEntry> historySearchSnapshot(const QList<Tarvik::Conversation> &conversations);

struct HistoryItem {
    // "history_" followed by the conversation's id.
    QString id;
    QString conversationID;
    Tarvik::Instant date;
    // The matching message's text and id; none without a search and when the title matched.
    std::optional<QString> searchPreview;
    std::optional<QString> searchMessageID;

    bool operator==(const HistoryItem &) const = default;

    // None when neither the title nor a message of the shown branch holds the search text. An empty
    // search is no search; a search of one space is one (nothing is trimmed). Any thread.
    static std::optional<HistoryItem> make(const HistorySearchEntry &entry, const QString &searchText);
};

struct HistorySection {
    // Equal to the title.
    QString id;
    QString title;
    QList<HistoryItem> items;

    bool operator==(const HistorySection &) const = default;
};

// What a matching message shows in place of the last message, by its content's kind.
QString matchPreview(const API::Content &content);

// The items a search keeps, in the snapshot's order. Any thread; a stop requested meanwhile ends the
// search early with what it has found so far (which nobody reads).
QList<HistoryItem> searchHistory(const QList<HistorySearchEntry> &snapshot, const QString &searchText,
                                 std::stop_token stop = {});

// Each item appended to the last section when its date title equals that section's, else opening a
// new one. Titles are worked out once per local date. Main thread.
QList<HistorySection> groupHistorySections(const QList<HistoryItem> &items,
                                           const HistoryDateFormatter &formatter, QDate today);

// The whole rebuild in one call on the main thread: the items of the list in its order (the first
// conversation of each id only) that the search keeps, grouped.
QList<HistorySection> historySections(const QList<Tarvik::Conversation> &conversations,
                                      const std::optional<QString> &searchText,
                                      const HistoryDateFormatter &formatter, QDate today);

} // namespace Vantrel
