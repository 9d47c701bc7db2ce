/*
 * Serves the conversation routes of the emulated backend: listing, reading, changing, replying,
 * titling, rating, moderating and suggesting. A conversation is a tree of messages held in the
 * store, with a system message at its root; handlers find it by id, walk it by parent or child,
 * and add to it. Handlers check the request before they touch the conversation, and those that
 * change stored data then call m_stateChanged. A reply is stored complete before its stream is
 * built, so the stream is a replay of text already decided. Reply texts come from Controls when a
 * test has scripted one, otherwise from Assistant.
 */
#include "Emulator/ConversationApi.h"

#include "Emulator/Assistant.h"
#include "Emulator/Catalog.h"
#include "Emulator/EventStreamBuilder.h"
#include "Emulator/WireFormat.h"

namespace Emulator {
namespace {

const QString notFound = QStringLiteral("Conversation not found");

// The backend's answer to a body it cannot use.
ResponsePlan invalid(const QString &why) {
    return ResponsePlan::detail(422, why);
}

bool isString(const QJsonObject &object, const QString &key) {
    return object.value(key).isString();
}

// An empty array passes, since all_of holds for no elements; a missing or null value does not, so
// callers that allow those test for them separately.
bool isStringArray(const QJsonValue &value) {
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isString(); });
}

// Missing or wrongly typed fields fall through to an empty string, so a malformed message matches
// no role instead of needing its own check.
QString roleOf(const QJsonObject &message) {
    return message.value(QStringLiteral("author")).toObject().value(QStringLiteral("role")).toString();
}

// The id is required because stream() uses it as the key of the new node and as the parent of
// whatever follows.
bool isUserTextMessage(const QJsonValue &value) {
    const QJsonObject message = value.toObject();
    const QJsonObject content = message.value(QStringLiteral("content")).toObject();
    return isString(message, QStringLiteral("id")) && roleOf(message) == u"user" &&
           content.value(QStringLiteral("content_type")).toString() == u"text" &&
           isStringArray(content.value(QStringLiteral("parts")));
}

QJsonObject textContent(const QString &text) {
    return QJsonObject{{QStringLiteral("content_type"), QStringLiteral("text")},
                       {QStringLiteral("parts"), QJsonArray{text}}};
}

// The id comes from the caller because in a new conversation the client has already named its
// parent message; the root takes that name. Times go out as seconds with a fraction, so 1500 ms
// becomes 1.5.
QJsonObject systemRoot(const QString &id, qint64 nowMs) {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("author"), QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}}},
        {QStringLiteral("content"), textContent({})},
        {QStringLiteral("create_time"), double(nowMs) / 1000.0},
        {QStringLiteral("end_turn"), true},
        {QStringLiteral("weight"), 0.0},
        {QStringLiteral("metadata"), QJsonObject()},
        {QStringLiteral("recipient"), QStringLiteral("all")},
    };
}

// Fills gaps in what the client sent and leaves the rest as it is. A null create_time counts as
// missing, while a recipient that is present is kept whatever its value.
QJsonObject userMessage(QJsonObject message, qint64 nowMs) {
    if (!message.contains(QStringLiteral("create_time")) ||
        message.value(QStringLiteral("create_time")).isNull())
        message.insert(QStringLiteral("create_time"), double(nowMs) / 1000.0);
    if (!message.contains(QStringLiteral("recipient")))
        message.insert(QStringLiteral("recipient"), QStringLiteral("all"));
    return message;
}

// Used both for the stored reply and for the snapshots of a stream, so the two have the same
// shape. finished drives three things together: finish_details, the status and end_turn, which is
// null until the reply is complete.
QJsonObject assistantMessage(const QString &id, const QString &text, const QString &model,
                             const QString &action, qint64 createMs, bool finished) {
    QJsonObject metadata{{QStringLiteral("message_type"), action},
                         {QStringLiteral("model_slug"), model},
                         {QStringLiteral("timestamp_"), QStringLiteral("absolute")}};
    if (finished) {
        metadata.insert(QStringLiteral("finish_details"),
                        QJsonObject{{QStringLiteral("type"), QStringLiteral("stop")},
                                    {QStringLiteral("stop"), QStringLiteral("<|endofreply|>")}});
    }
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("author"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                               {QStringLiteral("name"), QJsonValue()},
                                               {QStringLiteral("metadata"), QJsonObject()}}},
        {QStringLiteral("create_time"), double(createMs) / 1000.0},
        {QStringLiteral("update_time"), QJsonValue()},
        {QStringLiteral("content"), textContent(text)},
        {QStringLiteral("status"),
         finished ? QStringLiteral("finished_successfully") : QStringLiteral("in_progress")},
        {QStringLiteral("end_turn"), finished ? QJsonValue(true) : QJsonValue()},
        {QStringLiteral("weight"), 1.0},
        {QStringLiteral("metadata"), metadata},
        {QStringLiteral("recipient"), QStringLiteral("all")},
    };
}

// Texts of the user messages from a node up to the root, nearest first.
QStringList userTextsAbove(const Conversation &conversation, QString nodeId) {
    // The starting node counts too. For the chain root, "A", reply, "B", starting at "B" gives
    // ["B", "A"]: value(0) is then the nearest question and last() the first one asked. The walk
    // ends at a node without a parent or at an id the conversation does not have.
    QStringList texts;
    while (!nodeId.isEmpty() && conversation.contains(nodeId)) {
        if (roleOf(conversation.message(nodeId)) == u"user")
            texts.append(conversation.text(nodeId));
        nodeId = conversation.mapping.value(nodeId).parent;
    }
    return texts;
}

// Serves as the variant number of the next reply: 0 for the first answer to a message, 1 when it
// is regenerated once, and so on. It has to be taken before the new reply is added.
int assistantChildren(const Conversation &conversation, const QString &nodeId) {
    int count = 0;
    for (const QString &child : conversation.mapping.value(nodeId).children)
        count += roleOf(conversation.message(child)) == u"assistant" ? 1 : 0;
    return count;
}

// Three outcomes: the fallback when the key is absent, the value when it is a whole number of zero
// or more, and nullopt for everything else. "limit=" and "limit=-1" are therefore errors and do
// not fall back to the default.
std::optional<int> queryInt(const QUrlQuery &query, const QString &key, int fallback) {
    if (!query.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int value = query.queryItemValue(key).toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// stateChanged is called without a check for being set, and an empty std::function throws when
// called, so pass a callable even if it does nothing. Controls owns a mutex and cannot be copied,
// so the caller's object must outlive this one.
ConversationApi::ConversationApi(Controls &controls, ConversationStore &store,
                                 std::function<void()> stateChanged)
    : m_controls(controls)
    , m_store(store)
    , m_stateChanged(std::move(stateChanged)) {}

// The handlers capture this, so the object has to live as long as the router may call them. The
// helper gives each route the same base path, token access and backend service; a route that needs
// something else has to be added without it.
void ConversationApi::addRoutes(Router &router, const QString &base) {
    const auto add = [&](const QString &name, const QByteArray &method, const QString &path,
                         RouteHandler handler) {
        router.add(name, method, base + path, Access::Token, Service::Backend, std::move(handler));
    };
    add(QStringLiteral("conversations"), "GET", QStringLiteral("/conversations"),
        [this](const HttpRequest &r, const RouteMatch &) { return list(r); });
    add(QStringLiteral("hideAll"), "PATCH", QStringLiteral("/conversations"),
        [this](const HttpRequest &r, const RouteMatch &) { return hideAll(r); });
    add(QStringLiteral("stream"), "POST", QStringLiteral("/conversation"),
        [this](const HttpRequest &r, const RouteMatch &) { return stream(r); });
    add(QStringLiteral("genTitle"), "POST", QStringLiteral("/conversation/gen_title/{id}"),
        [this](const HttpRequest &r, const RouteMatch &m) { return generateTitle(r, m); });
    add(QStringLiteral("feedback"), "POST", QStringLiteral("/conversation/message_feedback"),
        [this](const HttpRequest &r, const RouteMatch &) { return feedback(r); });
    add(QStringLiteral("suggestions"), "POST",
        QStringLiteral("/conversation/{id}/experimental/generate_suggestions"),
        [this](const HttpRequest &r, const RouteMatch &m) { return suggestions(r, m); });
    add(QStringLiteral("conversation"), "GET", QStringLiteral("/conversation/{id}"),
        [this](const HttpRequest &, const RouteMatch &m) { return conversation(m); });
    add(QStringLiteral("updateConversation"), "PATCH", QStringLiteral("/conversation/{id}"),
        [this](const HttpRequest &r, const RouteMatch &m) { return update(r, m); });
    add(QStringLiteral("moderation"), "POST", QStringLiteral("/moderations"),
        [this](const HttpRequest &r, const RouteMatch &) { return moderation(r); });
}

ResponsePlan ConversationApi::list(const HttpRequest &request) {
    const QUrlQuery query = request.queryItems();
    const auto offset = queryInt(query, QStringLiteral("offset"), 0);
    const auto limit = queryInt(query, QStringLiteral("limit"), 20);
    // The order of the tests matters: limit is dereferenced after it is known to hold a value. A
    // limit of 0 is allowed and yields an empty page.
    if (!offset || !limit || *limit > 100)
        return invalid(QStringLiteral("offset and limit must be whole numbers, limit at most 100"));
    const QString order = query.queryItemValue(QStringLiteral("order"));
    if (!order.isEmpty() && order != u"updated" && order != u"created")
        return invalid(QStringLiteral("order must be updated or created"));
    const bool expand = query.queryItemValue(QStringLiteral("expand")) == u"true";
    const auto all = m_store.listed(order == u"created" ? ConversationStore::Order::Created
                                                        : ConversationStore::Order::Updated);
    QJsonArray items;
    // mid() cuts the page and copes with an offset beyond the end by returning nothing, while
    // total still counts the whole list. With 45 conversations, offset 40 and limit 20 give 5
    // items and a total of 45.
    for (const Conversation *conversation : all.mid(*offset, *limit))
        items.append(ConversationStore::listItem(*conversation, expand));
    return ResponsePlan::json(200, QJsonObject{{QStringLiteral("items"), items},
                                               {QStringLiteral("total"), all.size()},
                                               {QStringLiteral("limit"), *limit},
                                               {QStringLiteral("offset"), *offset},
                                               {QStringLiteral("has_missing_conversations"), false}});
}

// The value is passed on as sent, so true shows all conversations again. A body that is missing
// the flag or has it as a text is refused before anything changes.
ResponsePlan ConversationApi::hideAll(const HttpRequest &request) {
    const auto body = WireFormat::object(request.body);
    if (!body || !body->value(QStringLiteral("is_visible")).isBool())
        return invalid(QStringLiteral("is_visible is required"));
    m_store.setAllVisible(body->value(QStringLiteral("is_visible")).toBool());
    m_stateChanged();
    return ResponsePlan::json(200, QJsonObject{{QStringLiteral("success"), true}});
}

// Works in fixed stages: check the body, find or create the conversation, hang the sent messages
// into the tree, decide the reply text, store it, then build the stream. A body of the wrong shape
// gets 422; a well-formed one that does not fit the models or the conversation gets 400 or 404.
ResponsePlan ConversationApi::stream(const HttpRequest &request) {
    const auto body = WireFormat::object(request.body);
    if (!body)
        return invalid(QStringLiteral("Body must be a JSON object"));
    const QString action = body->value(QStringLiteral("action")).toString();
    if (action != u"next" && action != u"variant" && action != u"continue")
        return invalid(QStringLiteral("action must be next, variant or continue"));
    if (!isString(*body, QStringLiteral("parent_message_id")) || !isString(*body, QStringLiteral("model")) ||
        !body->value(QStringLiteral("history_and_training_disabled")).isBool())
        return invalid(
            QStringLiteral("parent_message_id, model and history_and_training_disabled are required"));
    const QJsonValue messagesValue = body->value(QStringLiteral("messages"));
    const QJsonArray messages = messagesValue.toArray();
    // toArray() turns a value that is not an array into an empty one, which all_of would accept,
    // so the type is tested as well. Missing and null both mean no messages.
    if (!(messagesValue.isUndefined() || messagesValue.isNull() || messagesValue.isArray()) ||
        !std::all_of(messages.begin(), messages.end(), isUserTextMessage))
        return invalid(QStringLiteral("messages must be user messages with text content"));
    // A variant may come with its user message or without it, so neither of these two rules
    // applies to it.
    if (action == u"next" && messages.isEmpty())
        return invalid(QStringLiteral("next sends the new message"));
    if (action == u"continue" && !messages.isEmpty())
        return invalid(QStringLiteral("continue sends no messages"));
    const QJsonValue pluginIds = body->value(QStringLiteral("plugin_ids"));
    if (!(pluginIds.isUndefined() || pluginIds.isNull() || isStringArray(pluginIds)))
        return invalid(QStringLiteral("plugin_ids must be a list of texts"));
    const QString model = body->value(QStringLiteral("model")).toString();
    // Checked before the conversation is looked up or created, so an unknown model leaves no empty
    // conversation behind.
    if (!Catalog::acceptedModelSlugs().contains(model))
        return ResponsePlan::detail(400, QStringLiteral("Model not found: ") + model);

    const QString parentId = body->value(QStringLiteral("parent_message_id")).toString();
    const qint64 now = m_controls.nowMs();
    Conversation *conversation = nullptr;
    const QJsonValue conversationId = body->value(QStringLiteral("conversation_id"));
    // Anything but a string, such as a missing or null id, starts a new conversation. An id the
    // store does not know is a 404 and does not create one.
    if (conversationId.isString()) {
        conversation = m_store.find(conversationId.toString());
        if (!conversation)
            return ResponsePlan::detail(404, notFound);
        // Without this check a message could be added under a node that is not in the tree, and
        // walking up from it would stop short of the root.
        if (!conversation->contains(parentId))
            return ResponsePlan::detail(400, QStringLiteral("Parent message not found: ") + parentId);
    } else {
        if (action != u"next")
            return ResponsePlan::detail(400, QStringLiteral("A new conversation starts with action next"));
        // The history flag and the plug-in ids are taken over here, at creation; in later requests
        // they are still validated but no longer change the conversation.
        conversation = &m_store.create(now);
        conversation->historyDisabled = body->value(QStringLiteral("history_and_training_disabled")).toBool();
        if (pluginIds.isArray())
            conversation->pluginIds = pluginIds.toVariant().toStringList();
        // The root gets the parent id the client sent, so the first user message finds its parent
        // in the loop below.
        conversation->add({}, systemRoot(parentId, now), now);
    }

    // Moves down as messages are placed: parent P with messages A and B becomes P, A, B, and the
    // reply goes under B. With no messages it stays at P, which is how a variant can name the user
    // message directly. It also advances over a message that is already there, so a repeated one
    // gets a second reply and not a second node.
    QString replyParent = parentId;
    for (const QJsonValue &message : messages) {
        const QString id = message.toObject().value(QStringLiteral("id")).toString();
        if (!conversation->contains(id)) // a regenerated reply sends its user message again
            conversation->add(replyParent, userMessage(message.toObject(), now), now);
        replyParent = id;
    }
    QString replyId;
    QString earlier;
    QString reply;
    // Taken after the checks above, so a request refused there does not use up a scripted reply.
    const std::optional<QString> scripted = m_controls.takeScriptedReply();
    if (action == u"continue") {
        if (roleOf(conversation->message(parentId)) != u"assistant")
            return ResponsePlan::detail(400, QStringLiteral("Only an assistant message can be continued"));
        // A continuation keeps the message id and puts the new text after the old. If the message
        // holds "One, two" and the script gives ", three", the reply is "One, two, three" and
        // earlier is its first 8 characters. Unscripted text is derived from the nearest user
        // message above.
        replyId = parentId;
        earlier = conversation->text(parentId);
        reply = earlier +
                scripted.value_or(Assistant::continuation(userTextsAbove(*conversation, parentId).value(0)));
    } else {
        // For a variant without messages this is the check that the parent is a user message; for
        // the others the loop above has placed or found the node that is tested here.
        if (roleOf(conversation->message(replyParent)) != u"user")
            return ResponsePlan::detail(400, QStringLiteral("A reply answers a user message"));
        replyId = WireFormat::newId();
        // The existing assistant children are counted before this reply joins them, so the first
        // answer is variant 0 and a regenerated one is variant 1, which lets Assistant give a
        // different text.
        reply = scripted.value_or(
            Assistant::reply(conversation->text(replyParent), assistantChildren(*conversation, replyParent)));
    }

    // The service keeps the whole reply even when the client stops reading early.
    const QJsonObject whole = assistantMessage(replyId, reply, model, action, now, true);
    // A continued reply already has its node, so its content is replaced under the same id; adding
    // it would make a second message out of one reply.
    if (action == u"continue")
        conversation->replace(replyId, whole, now);
    else
        conversation->add(replyParent, whole, now);
    m_stateChanged();
    const StreamKnobs knobs = m_controls.knobs().stream;
    // A generator of growing versions of the reply, one for each call, ending with nullopt. It
    // holds copies of all it uses, so it depends neither on this function's locals nor on the
    // conversation, and it is mutable because next() moves prefixes on. Id and creation time are
    // those of the stored message, so a client sees one message growing.
    EventStreamBuilder::Snapshots snapshots =
        [replyId, model, action, now,
         prefixes =
             ReplyPrefixes(reply, earlier.size(), knobs.chunkChars)]() mutable -> std::optional<QJsonObject> {
        const std::optional<QString> prefix = prefixes.next();
        if (!prefix)
            return std::nullopt;
        // whole() is asked after next(), so it speaks of the prefix just taken and marks the
        // snapshot finished when that is the full text.
        return assistantMessage(replyId, *prefix, model, action, now, prefixes.whole());
    };
    return EventStreamBuilder::build(conversation->id, std::move(snapshots), knobs);
}

ResponsePlan ConversationApi::conversation(const RouteMatch &match) {
    const Conversation *conversation = m_store.find(match.params.value(QStringLiteral("id")));
    if (!conversation)
        return ResponsePlan::detail(404, notFound);
    return ResponsePlan::json(200, ConversationStore::body(*conversation));
}

ResponsePlan ConversationApi::update(const HttpRequest &request, const RouteMatch &match) {
    Conversation *conversation = m_store.find(match.params.value(QStringLiteral("id")), true);
    if (!conversation)
        return ResponsePlan::detail(404, notFound);
    const auto body = WireFormat::object(request.body);
    // Both flags are worked out before anything is written, so a refused request changes nothing.
    // A field of the wrong type counts as absent: a numeric title next to a valid is_visible is
    // ignored and the visibility still changes. An empty title is a string and is accepted.
    const bool hasTitle = body && isString(*body, QStringLiteral("title"));
    const bool hasVisibility = body && body->value(QStringLiteral("is_visible")).isBool();
    if (!hasTitle && !hasVisibility)
        return invalid(QStringLiteral("Give a title or is_visible"));
    if (hasTitle)
        conversation->title = body->value(QStringLiteral("title")).toString();
    if (hasVisibility)
        conversation->visible = body->value(QStringLiteral("is_visible")).toBool();
    m_stateChanged();
    return ResponsePlan::json(200, QJsonObject{{QStringLiteral("success"), true}});
}

ResponsePlan ConversationApi::generateTitle(const HttpRequest &request, const RouteMatch &match) {
    Conversation *conversation = m_store.find(match.params.value(QStringLiteral("id")));
    if (!conversation)
        return ResponsePlan::detail(404, notFound);
    const auto body = WireFormat::object(request.body);
    if (!body || !isString(*body, QStringLiteral("message_id")))
        return invalid(QStringLiteral("message_id is required"));
    const QString messageId = body->value(QStringLiteral("message_id")).toString();
    if (!conversation->contains(messageId))
        return ResponsePlan::detail(404, QStringLiteral("Message not found"));
    // Named after the first thing the user asked on this branch.
    const QStringList prompts = userTextsAbove(*conversation, messageId);
    // The list runs from the nearest question to the earliest, so last() is the one closest to the
    // root: ["And tomorrow?", "Weather in Oslo"] is titled after Oslo. A title set earlier is
    // overwritten.
    conversation->title = Assistant::title(prompts.isEmpty() ? QString() : prompts.last());
    m_stateChanged();
    return ResponsePlan::json(200,
                              QJsonObject{{QStringLiteral("title"), conversation->title},
                                          {QStringLiteral("message"), QStringLiteral("Title generated")}});
}

// Checks the rating against the conversation and echoes it back. Nothing is stored, which is why
// m_stateChanged is not called.
ResponsePlan ConversationApi::feedback(const HttpRequest &request) {
    const auto body = WireFormat::object(request.body);
    if (!body || !isString(*body, QStringLiteral("conversation_id")) ||
        !isString(*body, QStringLiteral("message_id")))
        return invalid(QStringLiteral("conversation_id and message_id are required"));
    const QString rating = body->value(QStringLiteral("rating")).toString();
    if (rating != u"thumbsUp" && rating != u"thumbsDown")
        return invalid(QStringLiteral("rating must be thumbsUp or thumbsDown"));
    const QJsonValue tags = body->value(QStringLiteral("tags"));
    const QJsonArray tagList = tags.toArray();
    const QStringList knownTags{QStringLiteral("harmful"), QStringLiteral("false"),
                                QStringLiteral("notHelpful")};
    // isStringArray comes first because tagList is empty for a value that is not an array, and
    // all_of alone would accept that. Leaving tags out is fine and so is an empty list, but an
    // explicit null is refused.
    const bool tagsValid =
        isStringArray(tags) && std::all_of(tagList.begin(), tagList.end(), [&](const QJsonValue &tag) {
            return knownTags.contains(tag.toString());
        });
    if (!tags.isUndefined() && !tagsValid)
        return invalid(QStringLiteral("unknown feedback tag"));
    if (!(body->value(QStringLiteral("text")).isUndefined() || isString(*body, QStringLiteral("text"))))
        return invalid(QStringLiteral("text must be a text"));
    const Conversation *conversation =
        m_store.find(body->value(QStringLiteral("conversation_id")).toString());
    const QString messageId = body->value(QStringLiteral("message_id")).toString();
    if (!conversation || !conversation->contains(messageId))
        return ResponsePlan::detail(404, QStringLiteral("Message not found"));
    QJsonObject content;
    if (!tags.isUndefined())
        content.insert(QStringLiteral("tags"), tags);
    if (body->contains(QStringLiteral("text")))
        content.insert(QStringLiteral("text"), body->value(QStringLiteral("text")));
    // content goes out as a JSON text inside the JSON, not as a nested object: the tag "false"
    // alone is sent as the string {"tags":["false"]}. With neither tags nor text it is the string
    // {}.
    return ResponsePlan::json(
        200, QJsonObject{
                 {QStringLiteral("message_id"), messageId},
                 {QStringLiteral("conversation_id"), conversation->id},
                 {QStringLiteral("user_id"), m_controls.knobs().profile.userId},
                 {QStringLiteral("rating"), rating},
                 {QStringLiteral("content"), QString::fromUtf8(WireFormat::compact(content))},
                 {QStringLiteral("id"), WireFormat::newId()},
             });
}

ResponsePlan ConversationApi::moderation(const HttpRequest &request) {
    const auto body = WireFormat::object(request.body);
    for (const QString &key : {QStringLiteral("conversation_id"), QStringLiteral("message_id"),
                               QStringLiteral("input"), QStringLiteral("model")}) {
        // The body is tested inside the loop, so one that cannot be parsed is answered as if its
        // first key, conversation_id, were missing.
        if (!body || !isString(*body, key))
            return invalid(key + QStringLiteral(" is required"));
    }
    // Markers in the text decide the verdict, so tests can ask for either.
    const QString input = body->value(QStringLiteral("input")).toString();
    const bool blocked = input.contains(QStringLiteral("[block]"));
    // Blocked implies flagged: "[block]" sets both, "[flag]" sets flagged alone, and a text with
    // neither marker sets none.
    const bool flagged = blocked || input.contains(QStringLiteral("[flag]"));
    const QString messageId = body->value(QStringLiteral("message_id")).toString();
    // Just a flagged verdict for a known conversation is kept. An unknown conversation is no error
    // here: the caller still gets its verdict with a 200.
    if (Conversation *conversation = m_store.find(body->value(QStringLiteral("conversation_id")).toString());
        conversation && flagged) {
        conversation->moderationResults.append(QJsonObject{{QStringLiteral("message_id"), messageId},
                                                           {QStringLiteral("flagged"), flagged},
                                                           {QStringLiteral("blocked"), blocked}});
        m_stateChanged();
    }
    return ResponsePlan::json(
        200, QJsonObject{{QStringLiteral("flagged"), flagged},
                         {QStringLiteral("blocked"), blocked},
                         {QStringLiteral("moderation_id"), QStringLiteral("modr-") + WireFormat::newId()}});
}

ResponsePlan ConversationApi::suggestions(const HttpRequest &request, const RouteMatch &match) {
    const Conversation *conversation = m_store.find(match.params.value(QStringLiteral("id")));
    if (!conversation)
        return ResponsePlan::detail(404, notFound);
    const auto body = WireFormat::object(request.body);
    const QJsonValue count = body ? body->value(QStringLiteral("num_suggestions")) : QJsonValue();
    // JSON numbers are doubles, so a whole number is recognised by surviving the trip through an
    // integer: 3 passes, 2.5 does not. Zero is allowed, negative counts are not.
    if (!body || !isString(*body, QStringLiteral("message_id")) ||
        !isString(*body, QStringLiteral("model")) || !count.isDouble() ||
        count.toDouble() != double(count.toInteger()) || count.toInteger() < 0)
        return invalid(QStringLiteral("message_id, model and a whole num_suggestions are required"));
    const QString messageId = body->value(QStringLiteral("message_id")).toString();
    if (!conversation->contains(messageId))
        return ResponsePlan::detail(404, QStringLiteral("Message not found"));
    // Suggestions follow from the user message nearest to the given one, not from the first as
    // titles do. value(0) gives an empty prompt when there is none above.
    const QString prompt = userTextsAbove(*conversation, messageId).value(0);
    return ResponsePlan::json(
        200,
        QJsonObject{{QStringLiteral("suggestions"),
                     QJsonArray::fromStringList(Assistant::suggestions(prompt, int(count.toInteger())))}});
}

// Fills the store directly, without a request: a root, then a user message and its finished reply
// for each prompt, so two prompts make five nodes. The replies come straight from Assistant, so a
// queued scripted reply is left for stream(). With no prompts the conversation has just its root.
QString ConversationApi::seed(const QString &title, const QStringList &prompts) {
    const qint64 now = m_controls.nowMs();
    Conversation &conversation = m_store.create(now);
    conversation.title = title;
    conversation.add({}, systemRoot(WireFormat::newId(), now), now);
    for (const QString &prompt : prompts) {
        const QString userId = WireFormat::newId();
        // The chain relies on currentNode being the node added last, that is the root in the first
        // round and the previous reply after that. The reply below is hung under userId
        // explicitly.
        conversation.add(conversation.currentNode,
                         userMessage({{QStringLiteral("id"), userId},
                                      {QStringLiteral("author"),
                                       QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}}},
                                      {QStringLiteral("content"), textContent(prompt)}},
                                     now),
                         now);
        conversation.add(userId,
                         assistantMessage(WireFormat::newId(), Assistant::reply(prompt),
                                          Catalog::defaultModel(), QStringLiteral("next"), now, true),
                         now);
    }
    // Called once after all turns are in, so a listener sees the finished conversation and not its
    // parts.
    m_stateChanged();
    return conversation.id;
}

} // namespace Emulator
