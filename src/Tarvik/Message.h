#pragma once
// A message as the interface shows it, built from one wire message of the shown branch: who it is
// shown as coming from, what is shown (plain text, Markdown, a browsing step, a plug-in call or a
// plug-in's answer), moderation marks, whether the reply can be continued and the model family.
// A plain value, never stored or sent. Building never fails. Any thread.
#include "API/ConversationMessage.h"
#include "API/ModerationResult.h"
#include "Tarvik/BrowsingCommand.h"
#include "Tarvik/Instant.h"
#include "Tarvik/Plugin.h"

#include <QMetaType>

namespace Tarvik {

class Message {
public:
    enum class Role {
        user,
        assistant,
        critic,
        system,
        browseQuery,
        browseResult,
        quorlinCode,
        quorlinResult,
        unknownTool
    };
    enum class ModelType { qrm3_5, qrm4 };

    struct PlainText {
        QString text;
        bool operator==(const PlainText &) const = default;
    };
    struct Markdown {
        QString text;
        bool operator==(const Markdown &) const = default;
    };
    using Content = std::variant<PlainText, Markdown, BrowsingCommand, PluginCommand, PluginOutput>;

    // "⬤": the text of the placeholder reply while one is awaited.
    static const QString &typingIndicator();

    Message(QString id, QString conversationId, QString groupId, Role role, Content content, Instant date,
            bool isComplete, bool isBlocked, bool isFlagged, bool canBeContinued, ModelType model);
    // A message from no wire message: its own group, now, complete, no marks.
    Message(QString id, QString conversationId, Role role, Content content, ModelType model);
    // From a wire message with its neighbours on the branch, its first moderation result and the
    // conversation's plug-ins; null for an absent neighbour or result.
    static Message fromWire(const QString &conversationId, const QString &groupId,
                            const API::ConversationMessage &message, const API::ConversationMessage *previous,
                            const API::ConversationMessage *next,
                            const API::ModerationResult *moderationResult, const PluginTable &plugins);

    QString id;
    QString conversationId;
    QString groupId;
    Role role;
    Content content;
    Instant date;
    bool isComplete;
    bool isBlocked;
    bool isFlagged;
    bool canBeContinued;
    ModelType model;

    QString text() const;
    bool isNull() const { return text() == typingIndicator(); }
    QString debugDescription() const;

    bool operator==(const Message &) const = default;
};

QString rawValue(Message::Role role);
std::optional<Message::Role> roleFromRawValue(QStringView raw);

// "qrm4" when slug contains "qrm-4" (case-sensitive), else "qrm3_5".
Message::ModelType modelType(const std::optional<QString> &slug);

// "[User]\n<text>\n" per message ("Vantrel" for the assistant, the raw role otherwise), one blank
// line between messages.
QString asPrompt(const QList<Message> &messages);

// Citation links in place of the cited ranges, from the last citation to the first. Positions count
// grapheme clusters and are clamped to the text at both ends.
QString applyCitations(const QList<API::ConversationMessageMetadataCitation> &citations, QString text);

} // namespace Tarvik

Q_DECLARE_METATYPE(Tarvik::Message::Role)
Q_DECLARE_METATYPE(Tarvik::Message::Content)
