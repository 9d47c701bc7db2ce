#pragma once
// The backend's conversation list for the history's tests: conversations with a title (or none) and
// a modification date, newest first, answered a page at a time by offset and limit.
#include "Support/FakeRequestMaker.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrlQuery>

namespace HistoryTest {

struct ListedConversation {
    QString id;
    // None: listed as the backend lists an untitled conversation.
    std::optional<QString> title;
    QDateTime modified;
    // None: "Prompt of <id>". Initialised, so the tests may list a conversation by its first three.
    std::optional<QString> prompt = std::nullopt;
};

class HistoryBackend {
public:
    QList<ListedConversation> list;
    // A page request fails with 500 while this is above zero (each failure counts it down).
    int failures = 0;
    // Pages of this many instead of the size asked for, when set.
    qsizetype pageSizeOverride = 0;

    void serve(TestSupport::FakeRequestMaker &transport) {
        transport.route(QStringLiteral("/conversations"),
                        [this](const API::Request &request) -> TestSupport::FakeRequestMaker::Answer {
                            if (failures > 0) {
                                --failures;
                                return TestSupport::FakeRequestMaker::response(500, "{}");
                            }
                            return TestSupport::FakeRequestMaker::response(200, page(request.url));
                        });
    }

    QByteArray page(const QUrl &url) const {
        const QUrlQuery query(url);
        const qsizetype offset = query.queryItemValue(QStringLiteral("offset")).toLongLong();
        const qsizetype limit = pageSizeOverride > 0
                                    ? pageSizeOverride
                                    : query.queryItemValue(QStringLiteral("limit")).toLongLong();
        QJsonArray items;
        for (qsizetype i = offset; i < std::min(list.size(), offset + limit); ++i) {
            const auto &entry = list.at(i);
            const QString date = entry.modified.toUTC().toString(Qt::ISODateWithMs);
            // Each with its one prompt, so that a title can be generated from it.
            const QJsonObject prompt{
                {"id", entry.id + "-m1"},
                {"author", QJsonObject{{"role", "user"}}},
                {"content",
                 QJsonObject{{"content_type", "text"},
                             {"parts", QJsonArray{entry.prompt.value_or("Prompt of " + entry.id)}}}}};
            QJsonObject item{
                {"id", entry.id},
                // The backend's own placeholder for a conversation it has no title for.
                {"title", entry.title.value_or(QStringLiteral("New chat"))},
                {"create_time", date},
                {"update_time", date},
                {"current_node", "m1"},
                {"mapping", QJsonObject{{"root", QJsonObject{{"id", "root"}, {"children", QJsonArray{"m1"}}}},
                                        {"m1", QJsonObject{{"id", "m1"},
                                                           {"parent", "root"},
                                                           {"children", QJsonArray()},
                                                           {"message", prompt}}}}}};
            items.append(item);
        }
        return QJsonDocument(QJsonObject{{"items", items},
                                         {"total", qint64(list.size())},
                                         {"limit", limit},
                                         {"offset", offset}})
            .toJson(QJsonDocument::Compact);
    }
};

} // namespace HistoryTest
