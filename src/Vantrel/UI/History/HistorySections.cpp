/*
 * Filters conversations by a search text and groups the matches by day into titled sections. A
 * snapshot of entries is taken first, so that the search can read it from several threads. Each
 * entry gives one item or none; neighbouring items of one day form a run, and neighbouring runs of
 * one title form a section. Nothing is sorted here: the order is that of the input, and a day that
 * comes back after another one starts a new run.
 */
#include "Vantrel/UI/History/HistorySections.h"

#include "Vantrel/UI/History/CaseInsensitiveFinder.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace Vantrel {

namespace {

// A text's parts are searched as the one text the preview shows; most texts have one part, which is
// searched in place.
bool textHolds(const API::Content &content, const CaseInsensitiveFinder &finder) {
    // Several parts are joined first, so a match that spans two parts is found as well.
    if (const API::TextContent *text = content.text(); text && text->parts().size() == 1)
        return finder.isFoundIn(text->parts().first());
    return finder.isFoundIn(matchPreview(content));
}

// An empty search lists every entry. A title match returns before the messages are looked at, so
// it has no preview or message id. Otherwise the first matching message supplies both, and an
// entry without a match gives nothing.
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

// Compares with the last run only: days 5, 5, 4 give a run of two items and a run of one.
void addToRuns(QList<HistoryDayRun> &runs, QDate day, HistoryItem item) {
    if (runs.isEmpty() || runs.last().day != day)
        runs.append(HistoryDayRun{day, {}});
    runs.last().items.append(std::move(item));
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
        // Without a formatter every entry has the same invalid day, so a search by day puts all
        // matches into one run.
        const QDate day = formatter ? formatter->localDate(conversation.modificationDate) : QDate();
        // Entries are const and shared, so copies of a snapshot point to the same ones, and
        // threads may read them without a lock.
        snapshot.append(
            std::make_shared<const HistorySearchEntry>(HistorySearchEntry::of(conversation, day)));
    }
    return snapshot;
}

// The search reads these texts too, so the fixed words count: searching for "error" finds a
// conversation with a system error.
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

// Splits the snapshot into chunks that are searched independently, then joins their runs in order.
// `chunkSize` must be above zero, since the loop over the chunks advances by it.
QList<HistoryDayRun> searchHistoryByDay(const HistorySearchSnapshot &snapshot, const QString &searchText,
                                        std::stop_token stop, qsizetype chunkSize) {
    const CaseInsensitiveFinder finder(searchText);
    // Each chunk's runs are its own; joined in order, a run that goes on with the previous chunk's
    // last day joins that run.
    struct Chunk {
        qsizetype begin = 0;
        qsizetype end = 0;
        QList<HistoryDayRun> runs;
    };
    QList<Chunk> chunks;
    // With 2500 entries and chunks of 1000, the ranges are 0 to 1000, 1000 to 2000 and 2000 to
    // 2500, each end excluded. The list is complete before the search starts, so no chunk moves in
    // memory while a thread writes to it.
    for (qsizetype begin = 0; begin < snapshot.size(); begin += chunkSize)
        chunks.append(Chunk{begin, std::min(snapshot.size(), begin + chunkSize), {}});
    const auto search = [&](Chunk &chunk) {
        // A stop is noticed between two entries and leaves the chunk's runs incomplete; the caller
        // has to check the token before using the result.
        for (qsizetype index = chunk.begin; index < chunk.end && !stop.stop_requested(); ++index) {
            const HistorySearchEntry &entry = *snapshot.at(index);
            if (auto item = itemOf(entry, searchText, finder))
                addToRuns(chunk.runs, entry.day, std::move(*item));
        }
    };
    // A single chunk runs on the calling thread, which spares the hand-over to the pool.
    // blockingMap() returns once all chunks are done, so the captured references stay valid.
    if (chunks.size() > 1)
        QtConcurrent::blockingMap(chunks, search);
    else
        std::for_each(chunks.begin(), chunks.end(), search);
    QList<HistoryDayRun> runs;
    // Goes by the chunks' order, not by which finished first. If one chunk ends with 3 items of a
    // day and the next begins with 2 of the same day, they become one run of 5.
    for (Chunk &chunk : chunks) {
        for (HistoryDayRun &run : chunk.runs) {
            if (!runs.isEmpty() && runs.last().day == run.day)
                runs.last().items.append(std::move(run.items));
            else
                runs.append(std::move(run));
        }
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

// Runs are joined by title, not by day, so neighbouring days with the same title share a section.
// `sections` may already hold some, and the first run may then continue the last of them.
void appendHistoryDayRuns(QList<HistorySection> &sections, const QList<HistoryDayRun> &runs,
                          const std::function<QString(QDate)> &titleOf) {
    for (const HistoryDayRun &run : runs) {
        const QString title = titleOf(run.day);
        if (sections.isEmpty() || sections.last().title != title)
            sections.append(HistorySection{title, title, {}});
        sections.last().items.append(run.items);
    }
}

// A day asked for again is answered from titles_ without formatting it a second time.
QString HistorySectionTitles::operator()(QDate day) {
    auto title = titles_.constFind(day);
    if (title == titles_.cend())
        title = titles_.insert(day, formatter_.sectionTitle(day, today_));
    return *title;
}

QList<HistorySection> historySections(const Tarvik::ConversationList &conversations,
                                      const std::optional<QString> &searchText,
                                      const HistoryDateFormatter &formatter, QDate today) {
    QList<HistoryDayRun> runs;
    for (const auto &entry : historySearchSnapshot(conversations, &formatter)) {
        // No search text counts as an empty one, which keeps every conversation.
        if (auto item = HistoryItem::make(*entry, searchText.value_or(QString())))
            addToRuns(runs, entry->day, std::move(*item));
    }
    QList<HistorySection> sections;
    appendHistoryDayRuns(sections, runs, HistorySectionTitles(formatter, today));
    return sections;
}

} // namespace Vantrel
