#include "Vantrel/UI/History/HistorySections.h"

#include "Vantrel/UI/History/CaseInsensitiveFinder.h"

#include <QHash>
#include <QSet>

namespace Vantrel {

namespace {

// A text's parts are searched as the one text the preview shows; most texts have one part, which is
// searched in place.
bool textHolds(const API::Content &content, const CaseInsensitiveFinder &finder) {
    if (const API::TextContent *text = content.text(); text && text->parts().size() == 1)
        return finder.isFoundIn(text->parts().first());
    return finder.isFoundIn(matchPreview(content));
}

std::optional<HistoryItem> itemOf(const HistorySearchEntry &entry, const QString &searchText,
                                  const CaseInsensitiveFinder &finder) {
    HistoryItem item{QStringLiteral("history_") + entry.conversationID, entry.conversationID, entry.date,
                     std::nullopt, std::nullopt};
    if (searchText.isEmpty() || (entry.title && finder.isFoundIn(*entry.title)))
        return item;
    for (const HistorySearchEntry::Message &message : entry.messages) {
        if (!textHolds(message.content, finder))
            continue;
        item.searchPreview = matchPreview(message.content);
        item.searchMessageID = message.id;
        return item;
    }
    return std::nullopt;
}

} // namespace

HistorySearchEntry HistorySearchEntry::of(const Tarvik::Conversation &conversation, QDate day) {
    HistorySearchEntry entry{conversation.id, conversation.modificationDate, day, conversation.title, {}};
    conversation.visitShownMessages([&entry](const API::ConversationMessage &message) {
        entry.messages.append({message.id, message.content});
        return false;
    });
    return entry;
}

HistorySearchSnapshot historySearchSnapshot(const Tarvik::ConversationList &conversations,
                                            const HistoryDateFormatter *formatter) {
    HistorySearchSnapshot snapshot;
    snapshot.reserve(conversations.size());
    // The first conversation of each id only: a second one would give a second row of one id.
    QSet<QString> listed;
    listed.reserve(conversations.size());
    for (const Tarvik::Conversation &conversation : conversations) {
        if (listed.contains(conversation.id))
            continue;
        listed.insert(conversation.id);
        const QDate day = formatter ? formatter->localDate(conversation.modificationDate) : QDate();
        snapshot.append(
            std::make_shared<const HistorySearchEntry>(HistorySearchEntry::of(conversation, day)));
    }
    return snapshot;
}

QString matchPreview(const API::Content &content) {
    switch (content.kind()) {
    case API::Content::Kind::text:
        return content.text()->parts().join(QString());
    case API::Content::Kind::executionOutput:
        return content.executionOutput()->text();
    case API::Content::Kind::code:
        return content.code()->text();
    case API::Content::Kind::systemError:
        return QStringLiteral("System error");
    case API::Content::Kind::unsupported:
        break;
    }
    return QStringLiteral("Unsupported content");
}

std::optional<HistoryItem> HistoryItem::make(const HistorySearchEntry &entry, const QString &searchText) {
    return itemOf(entry, searchText, CaseInsensitiveFinder(searchText));
}

QList<HistoryDayRun> searchHistoryByDay(const HistorySearchSnapshot &snapshot, const QString &searchText,
                                        std::stop_token stop) {
    const CaseInsensitiveFinder finder(searchText);
    QList<HistoryDayRun> runs;
    for (const auto &entry : snapshot) {
        if (stop.stop_requested())
            break;
        auto item = itemOf(*entry, searchText, finder);
        if (!item)
            continue;
        if (runs.isEmpty() || runs.last().day != entry->day)
            runs.append(HistoryDayRun{entry->day, {}});
        runs.last().items.append(std::move(*item));
    }
    return runs;
}

QList<HistoryItem> searchHistory(const HistorySearchSnapshot &snapshot, const QString &searchText,
                                 std::stop_token stop) {
    QList<HistoryItem> items;
    for (const HistoryDayRun &run : searchHistoryByDay(snapshot, searchText, std::move(stop)))
        items.append(run.items);
    return items;
}

void appendHistoryDayRuns(QList<HistorySection> &sections, const QList<HistoryDayRun> &runs,
                          const std::function<QString(QDate)> &titleOf) {
    for (const HistoryDayRun &run : runs) {
        const QString title = titleOf(run.day);
        if (sections.isEmpty() || sections.last().title != title)
            sections.append(HistorySection{title, title, {}});
        sections.last().items.append(run.items);
    }
}

QList<HistorySection> historySections(const Tarvik::ConversationList &conversations,
                                      const std::optional<QString> &searchText,
                                      const HistoryDateFormatter &formatter, QDate today) {
    QList<HistorySection> sections;
    QHash<QDate, QString> titles;
    appendHistoryDayRuns(
        sections,
        searchHistoryByDay(historySearchSnapshot(conversations, &formatter), searchText.value_or(QString())),
        [&](QDate day) {
            auto title = titles.constFind(day);
            if (title == titles.cend())
                title = titles.insert(day, formatter.sectionTitle(day, today));
            return *title;
        });
    return sections;
}

} // namespace Vantrel
