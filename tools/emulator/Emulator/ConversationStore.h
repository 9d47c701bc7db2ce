#pragma once
// The user's conversations as the backend keeps them: message trees with a current node, titles,
// visibility (hiding is how the client deletes) and moderation results. Lives on the server thread.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace Emulator {

struct ConversationNode {
    QString parent;       // empty for the root
    QStringList children; // in the order they were added (the order of branches)
    QJsonObject message;  // empty when the node carries none
};

struct Conversation {
    QString id;
    QString title;
    qint64 createMs = 0;
    qint64 updateMs = 0;
    QString currentNode;
    QHash<QString, ConversationNode> mapping;
    QJsonArray moderationResults;
    std::optional<QStringList> pluginIds;
    bool visible = true;
    bool historyDisabled = false; // made with history off: never listed

    bool contains(const QString &nodeId) const { return mapping.contains(nodeId); }
    QJsonObject message(const QString &nodeId) const { return mapping.value(nodeId).message; }
    // The text of a text message: its parts joined.
    QString text(const QString &nodeId) const;
    // Appends a node under parent (which must exist, or be empty for the root) and makes it current.
    void add(const QString &parent, const QJsonObject &message, qint64 nowMs);
    void replace(const QString &nodeId, const QJsonObject &message, qint64 nowMs);
};

class ConversationStore {
public:
    enum class Order { Updated, Created };

    Conversation &create(qint64 nowMs);
    // Hidden conversations are found only when asked for.
    Conversation *find(const QString &id, bool includeHidden = false);
    // Visible conversations with history on, newest first by the given time.
    QList<const Conversation *> listed(Order order) const;
    void setAllVisible(bool visible);
    void clear();

    static QJsonObject listItem(const Conversation &conversation, bool expand);
    static QJsonObject body(const Conversation &conversation);

    QJsonArray save() const;
    void restore(const QJsonArray &saved);

private:
    static QJsonObject mappingJson(const Conversation &conversation);
    QHash<QString, Conversation> m_conversations;
};

} // namespace Emulator
