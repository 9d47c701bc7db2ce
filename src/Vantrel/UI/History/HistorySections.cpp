#include "Vantrel/UI/History/HistorySections.h"

#include <QHash>
#include <QSet>

namespace Vantrel {

namespace {

// The first conversation of each id, in list order: a second one would give a second row of one id.
template <typename Visit>
void visitFirstOfEachId(const QList<Tarvik::Conversation> &conversations, Visit &&visit) {
    QSet<QString> listed;
    listed.reserve(conversations.size());
    for (const Tarvik::Conversation &conversation : conversations) {
        if (listed.contains(conversation.id))
            continue;
        listed.insert(conversation.id);
        visit(conversation);
    }
}

HistoryItem itemOf(const QString &conversationID, Tarvik::Instant date) {
    return HistoryItem{QStringLiteral("history_") + conversationID, conversationID, date, std::nullopt,
                       std::nullopt};
}

} // namespace

HistorySearchEntry HistorySearchEntry::of(const Tarvik::Conversation &conversation) {
    HistorySearchEntry entry{conversation.id, conversation.modificationDate, conversation.title, {}};
    conversation.visitShownMessages([&entry](const API::ConversationMessage &message) {
        entry.messages.append({message.id, message.content});
        return false;
    });
    return entry;
}

QList<HistorySearchEntry> historySearchSnapshot(const QList<Tarvik::Conversation> &conversations) {
    QList<HistorySearchEntry> snapshot;
    snapshot.reserve(conversations.size());
    visitFirstOfEachId(conversations, [&snapshot](const Tarvik::Conversation &conversation) {
        snapshot.append(HistorySearchEntry::of(conversation));
    });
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
    HistoryItem item = itemOf(entry.conversationID, entry.date);
    if (searchText.isEmpty() || (entry.title && entry.title->contains(searchText, Qt::CaseInsensitive)))
        return item;
    for (const HistorySearchEntry::Message &message : entry.messages) {
        // A message's text is what its preview shows.
        QString text = matchPreview(message.content);
        if (!text.contains(searchText, Qt::CaseInsensitive))
            continue;
        item.searchPreview = std::move(text);
        item.searchMessageID = message.id;
        return item;
    }
    return std::nullopt;
}

QList<HistoryItem> searchHistory(const QList<HistorySearchEntry> &snapshot, const QString &searchText,
                                 std::stop_token stop) {
    QList<HistoryItem> items;
    for (const HistorySearchEntry &entry : snapshot) {
        if (stop.stop_requested())
            break;
        if (auto item = HistoryItem::make(entry, searchText))
            items.append(std::move(*item));
    }
    return items;
}

QList<HistorySection> groupHistorySections(const QList<HistoryItem> &items,
                                           const HistoryDateFormatter &formatter, QDate today) {
    QList<HistorySection> sections;
    QHash<QDate, QString> titles;
    for (const HistoryItem &item : items) {
        const QDate date = formatter.localDate(item.date);
        auto title = titles.constFind(date);
        if (title == titles.cend())
            title = titles.insert(date, formatter.sectionTitle(date, today));
        if (sections.isEmpty() || sections.last().title != *title)
            sections.append(HistorySection{*title, *title, {}});
        sections.last().items.append(item);
    }
    return sections;
}

QList<HistorySection> historySections(const QList<Tarvik::Conversation> &conversations,
                                      const std::optional<QString> &searchText,
                                      const HistoryDateFormatter &formatter, QDate today) {
    QList<HistoryItem> items;
    if (searchText && !searchText->isEmpty()) {
        items = searchHistory(historySearchSnapshot(conversations), *searchText);
    } else {
        items.reserve(conversations.size());
        visitFirstOfEachId(conversations, [&items](const Tarvik::Conversation &conversation) {
            items.append(itemOf(conversation.id, conversation.modificationDate));
        });
    }
    return groupHistorySections(items, formatter, today);
}

} // namespace Vantrel
