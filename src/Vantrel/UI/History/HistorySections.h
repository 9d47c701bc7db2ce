#pragma once
// The history list's content as values: one item per listed conversation that the search keeps,
// grouped into runs of equal date titles. Pure functions of the conversation list, the search text
// and the local date of today. Main thread (the date formatter is).
#include "Tarvik/Conversation.h"
#include "Vantrel/UI/History/HistoryDateFormatter.h"

#include <QList>
#include <QString>

#include <optional>

namespace Vantrel {

struct HistoryItem {
    // "history_" followed by the conversation's id.
    QString id;
    QString conversationID;
    Tarvik::Instant date;
    // The matching message's text and id; none without a search and when the title matched.
    std::optional<QString> searchPreview;
    std::optional<QString> searchMessageID;

    bool operator==(const HistoryItem &) const = default;

    // None when a search is given and neither the title nor a message of the current branch holds it.
    // An empty search is no search; a search of one space is one (nothing is trimmed).
    static std::optional<HistoryItem> make(const Tarvik::Conversation &conversation,
                                           const std::optional<QString> &searchText);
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

// The items of the list in its order (the first conversation of each id only), each appended to
// the last section when its date title equals that section's, else opening a new one. Titles are
// worked out once per local date.
QList<HistorySection> historySections(const QList<Tarvik::Conversation> &conversations,
                                      const std::optional<QString> &searchText,
                                      const HistoryDateFormatter &formatter, QDate today);

} // namespace Vantrel
