#pragma once
// The history list's content as values: one item per listed conversation that the search keeps,
// grouped into runs of equal date titles. A search reads entries made from the conversations, so
// that it can run on a worker while the conversations' trees change on the main thread; the date
// titles come from a formatter of the thread that groups.
#include "Tarvik/ConversationList.h"
#include "Vantrel/UI/History/HistoryDateFormatter.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Vantrel {

// What a search reads of one conversation: its title and the user and assistant messages of its
// shown branch, newest first, and the calendar day its section is named by. Contents are implicitly
// shared, so the copy costs little, and later changes to the conversation's tree leave it as it was.
// Made on the main thread, read on any.
struct HistorySearchEntry {
    struct Message {
        QString id;
        API::Content content;
    };

    QString conversationID;
    Tarvik::Instant date;
    // The local date of `date`; null when made without a formatter.
    QDate day;
    std::optional<QString> title;
    QList<Message> messages;

    static HistorySearchEntry of(const Tarvik::Conversation &conversation, QDate day = {});
};

// Entries in list order, shared: a copy for a worker costs nothing, and an entry is made again only
// when its conversation is.
using HistorySearchSnapshot = QList<std::shared_ptr<const HistorySearchEntry>>;

// The first conversation of each id, in list order, as the search reads them, with their days when a
// formatter is given. Main thread.
HistorySearchSnapshot historySearchSnapshot(const Tarvik::ConversationList &conversations,
                                            const HistoryDateFormatter *formatter = nullptr);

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

// Items of consecutive entries of one day.
struct HistoryDayRun {
    QDate day;
    QList<HistoryItem> items;
};

// What a matching message shows in place of the last message, by its content's kind.
QString matchPreview(const API::Content &content);

// The items a search keeps (every entry's for an empty text), in the snapshot's order, in runs of
// one day. Any thread: the entries are matched in parallel on the global pool's threads, chunkSize
// of them at a time, the calling thread among them. A stop requested meanwhile ends the search early
// with what it has found so far (which nobody reads).
QList<HistoryDayRun> searchHistoryByDay(const HistorySearchSnapshot &snapshot, const QString &searchText,
                                        std::stop_token stop = {}, qsizetype chunkSize = 256);
// The same items without their days.
QList<HistoryItem> searchHistory(const HistorySearchSnapshot &snapshot, const QString &searchText,
                                 std::stop_token stop = {});

// Section titles by day, seen from one day, each worked out once. On the formatter's thread.
class HistorySectionTitles {
public:
    HistorySectionTitles(const HistoryDateFormatter &formatter, QDate today)
        : formatter_(formatter)
        , today_(today) {}

    QDate today() const { return today_; }
    QString operator()(QDate day);

private:
    const HistoryDateFormatter &formatter_;
    QDate today_;
    QHash<QDate, QString> titles_;
};

// Appends the runs' items to sections: to the last section while the day's title equals its title,
// else to a new one. So sections grown run by run are those grouped from all the items at once.
void appendHistoryDayRuns(QList<HistorySection> &sections, const QList<HistoryDayRun> &runs,
                          const std::function<QString(QDate)> &titleOf);

// The whole rebuild in one call on one thread, item by item, as the straightforward reference for
// the rebuild the list runs: the items of the list in its order (the first conversation of each id
// only) that the search keeps, grouped.
QList<HistorySection> historySections(const Tarvik::ConversationList &conversations,
                                      const std::optional<QString> &searchText,
                                      const HistoryDateFormatter &formatter, QDate today);

} // namespace Vantrel
