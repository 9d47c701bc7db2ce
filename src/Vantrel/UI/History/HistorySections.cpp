#include "Vantrel/UI/History/HistorySections.h"

#include <QHash>
#include <QSet>

namespace Vantrel {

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

std::optional<HistoryItem> HistoryItem::make(const Tarvik::Conversation &conversation,
                                             const std::optional<QString> &searchText) {
    HistoryItem item{QStringLiteral("history_") + conversation.id, conversation.id,
                     conversation.modificationDate, std::nullopt, std::nullopt};
    if (!searchText || searchText->isEmpty())
        return item;
    if (conversation.title && conversation.title->contains(*searchText, Qt::CaseInsensitive))
        return item;
    const auto message = conversation.latestMessage(*searchText);
    if (!message)
        return std::nullopt;
    item.searchPreview = matchPreview(message->content);
    item.searchMessageID = message->id;
    return item;
}

QList<HistorySection> historySections(const QList<Tarvik::Conversation> &conversations,
                                      const std::optional<QString> &searchText,
                                      const HistoryDateFormatter &formatter, QDate today) {
    QList<HistorySection> sections;
    QSet<QString> listed;
    QHash<QDate, QString> titles;
    listed.reserve(conversations.size());
    for (const Tarvik::Conversation &conversation : conversations) {
        // A second conversation of one id would give a second row of one id.
        if (listed.contains(conversation.id))
            continue;
        listed.insert(conversation.id);
        auto item = HistoryItem::make(conversation, searchText);
        if (!item)
            continue;
        const QDate date = formatter.localDate(item->date);
        auto title = titles.constFind(date);
        if (title == titles.cend())
            title = titles.insert(date, formatter.sectionTitle(date, today));
        if (sections.isEmpty() || sections.last().title != *title)
            sections.append(HistorySection{*title, *title, {}});
        sections.last().items.append(std::move(*item));
    }
    return sections;
}

} // namespace Vantrel
