/*
 * Holds conversations in a hash keyed by id, each one a tree of nodes keyed by message id with a
 * current node that follows the latest add or replace. Callers get references and pointers
 * straight into the hash, so an edit through them changes the stored conversation, and they may be
 * left dangling once conversations are inserted or cleared. The same data is written in three JSON
 * shapes: a list item, a full body, and the saved form, which is the body plus exact times and
 * flags. restore reads back what save wrote, so a new field needs both sides.
 */
#include "Emulator/ConversationStore.h"

#include "Emulator/WireFormat.h"

#include <algorithm>

namespace Emulator {

// An unknown node, missing content and parts that are not strings each add nothing, so the result
// is empty rather than an error. Parts are joined without a separator: "ab" and "cd" give "abcd".
QString Conversation::text(const QString &nodeId) const {
    QString text;
    const QJsonObject content = message(nodeId).value(QStringLiteral("content")).toObject();
    for (const QJsonValue &part : content.value(QStringLiteral("parts")).toArray())
        text += part.toString();
    return text;
}

void Conversation::add(const QString &parent, const QJsonObject &message, qint64 nowMs) {
    const QString id = message.value(QStringLiteral("id")).toString();
    // The message's own id becomes the key, so it must be new to this conversation: inserting an
    // id already present replaces that node and empties its list of children.
    mapping.insert(id, {parent, {}, message});
    // For an unknown parent, operator[] would create a blank node here, which is why the parent
    // has to exist first.
    if (!parent.isEmpty())
        mapping[parent].children.append(id);
    currentNode = id;
    updateMs = nowMs;
}

// Parent and children stay as they were, and the key stays nodeId even if the new message carries
// another id. The node must exist, since operator[] would otherwise add one with no parent.
void Conversation::replace(const QString &nodeId, const QJsonObject &message, qint64 nowMs) {
    mapping[nodeId].message = message;
    currentNode = nodeId;
    updateMs = nowMs;
}

Conversation &ConversationStore::create(qint64 nowMs) {
    Conversation conversation;
    conversation.id = WireFormat::newId();
    conversation.title = QStringLiteral("New chat");
    conversation.createMs = nowMs;
    conversation.updateMs = nowMs;
    // insert stores a copy and the reference is to that copy, not to the local object. Another
    // insertion can rehash and move it, so finish using it before creating the next conversation.
    return *m_conversations.insert(conversation.id, conversation);
}

// A hidden conversation gives the same null as an unknown id unless includeHidden is set.
Conversation *ConversationStore::find(const QString &id, bool includeHidden) {
    const auto it = m_conversations.find(id);
    if (it == m_conversations.end() || (!it->visible && !includeHidden))
        return nullptr;
    return &*it;
}

// The pointers lead into the hash, so use the list before conversations are added or cleared.
QList<const Conversation *> ConversationStore::listed(Order order) const {
    QList<const Conversation *> result;
    for (const Conversation &conversation : m_conversations) {
        if (conversation.visible && !conversation.historyDisabled)
            result.append(&conversation);
    }
    const auto key = [order](const Conversation *c) {
        return order == Order::Updated ? c->updateMs : c->createMs;
    };
    // Ties broken by id so paging is stable.
    std::sort(result.begin(), result.end(), [&](const Conversation *a, const Conversation *b) {
        // Times 9000, 5000 and 5000 with ids c, b and a sort as c, a, b. The hash has no fixed
        // iteration order, so the two equal ones could otherwise swap places between calls.
        return key(a) != key(b) ? key(a) > key(b) : a->id < b->id;
    });
    return result;
}

// Leaves updateMs alone, so conversations shown again keep their old place in the list. Those made
// with history off stay unlisted even when visible is true, because listed tests that flag
// separately.
void ConversationStore::setAllVisible(bool visible) {
    for (Conversation &conversation : m_conversations)
        conversation.visible = visible;
}

void ConversationStore::clear() {
    m_conversations.clear();
}

// A root's parent and an absent message are written as null. restore turns null back into an empty
// string or object, so both survive a save.
QJsonObject ConversationStore::mappingJson(const Conversation &conversation) {
    QJsonObject mapping;
    for (auto it = conversation.mapping.begin(); it != conversation.mapping.end(); ++it) {
        mapping.insert(
            it.key(),
            QJsonObject{
                {QStringLiteral("id"), it.key()},
                {QStringLiteral("parent"), it->parent.isEmpty() ? QJsonValue() : QJsonValue(it->parent)},
                {QStringLiteral("children"), QJsonArray::fromStringList(it->children)},
                {QStringLiteral("message"), it->message.isEmpty() ? QJsonValue() : QJsonValue(it->message)},
            });
    }
    return mapping;
}

QJsonObject ConversationStore::listItem(const Conversation &conversation, bool expand) {
    QJsonObject item{
        {QStringLiteral("id"), conversation.id},
        {QStringLiteral("title"), conversation.title},
        {QStringLiteral("create_time"), WireFormat::isoDate(conversation.createMs)},
        {QStringLiteral("update_time"), WireFormat::isoDate(conversation.updateMs)},
        {QStringLiteral("moderation_results"), conversation.moderationResults},
        {QStringLiteral("plugin_ids"), conversation.pluginIds
                                           ? QJsonValue(QJsonArray::fromStringList(*conversation.pluginIds))
                                           : QJsonValue()},
        {QStringLiteral("is_archived"), false},
    };
    if (expand) {
        item.insert(QStringLiteral("current_node"), conversation.currentNode);
        item.insert(QStringLiteral("mapping"), mappingJson(conversation));
    }
    return item;
}

// Times are fractional seconds here, unlike the date strings of a list item: 1500 ms becomes 1.5.
// Unset plugin ids become null, while a set but empty list becomes an empty array.
QJsonObject ConversationStore::body(const Conversation &conversation) {
    return QJsonObject{
        {QStringLiteral("title"), conversation.title},
        {QStringLiteral("create_time"), double(conversation.createMs) / 1000.0},
        {QStringLiteral("update_time"), double(conversation.updateMs) / 1000.0},
        {QStringLiteral("mapping"), mappingJson(conversation)},
        {QStringLiteral("moderation_results"), conversation.moderationResults},
        {QStringLiteral("current_node"), conversation.currentNode},
        {QStringLiteral("plugin_ids"), conversation.pluginIds
                                           ? QJsonValue(QJsonArray::fromStringList(*conversation.pluginIds))
                                           : QJsonValue()},
        {QStringLiteral("conversation_id"), conversation.id},
        {QStringLiteral("is_archived"), false},
    };
}

QJsonArray ConversationStore::save() const {
    QJsonArray saved;
    for (const Conversation &conversation : m_conversations) {
        QJsonObject entry = body(conversation);
        // The whole milliseconds are saved beside the body's seconds so that restore need not
        // convert a floating-point value back.
        entry.insert(QStringLiteral("create_ms"), conversation.createMs);
        entry.insert(QStringLiteral("update_ms"), conversation.updateMs);
        entry.insert(QStringLiteral("visible"), conversation.visible);
        entry.insert(QStringLiteral("history_disabled"), conversation.historyDisabled);
        saved.append(entry);
    }
    return saved;
}

// Adds to what is already held: a saved conversation replaces one with the same id and the others
// stay. Call clear first for an exact copy of the saved state.
void ConversationStore::restore(const QJsonArray &saved) {
    for (const QJsonValue &value : saved) {
        const QJsonObject entry = value.toObject();
        Conversation conversation;
        conversation.id = entry.value(QStringLiteral("conversation_id")).toString();
        conversation.title = entry.value(QStringLiteral("title")).toString();
        conversation.createMs = entry.value(QStringLiteral("create_ms")).toInteger();
        conversation.updateMs = entry.value(QStringLiteral("update_ms")).toInteger();
        conversation.currentNode = entry.value(QStringLiteral("current_node")).toString();
        conversation.moderationResults = entry.value(QStringLiteral("moderation_results")).toArray();
        // Only an array sets the optional, so null stays unset and an empty array becomes a set,
        // empty list.
        if (entry.value(QStringLiteral("plugin_ids")).isArray()) {
            QStringList ids;
            for (const QJsonValue &id : entry.value(QStringLiteral("plugin_ids")).toArray())
                ids.append(id.toString());
            conversation.pluginIds = ids;
        }
        // An entry without these flags is taken as visible and with history on.
        conversation.visible = entry.value(QStringLiteral("visible")).toBool(true);
        conversation.historyDisabled = entry.value(QStringLiteral("history_disabled")).toBool();
        const QJsonObject mapping = entry.value(QStringLiteral("mapping")).toObject();
        for (auto it = mapping.begin(); it != mapping.end(); ++it) {
            const QJsonObject node = it->toObject();
            QStringList children;
            for (const QJsonValue &child : node.value(QStringLiteral("children")).toArray())
                children.append(child.toString());
            conversation.mapping.insert(it.key(), {node.value(QStringLiteral("parent")).toString(), children,
                                                   node.value(QStringLiteral("message")).toObject()});
        }
        // The id is the hash key, so an entry without one is skipped.
        if (!conversation.id.isEmpty())
            m_conversations.insert(conversation.id, conversation);
    }
}

} // namespace Emulator
