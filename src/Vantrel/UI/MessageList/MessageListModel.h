#pragma once
// The rows of one conversation's list: one row per message id, in message order, then the error row
// while the conversation is in its error state. Changes arrive as targeted inserts, removes and moves
// and as dataChanged naming only the roles whose values changed; after the first fill the model is
// never reset. A streamed event (only the last message grew) is one dataChanged of one row, found
// without comparing the earlier messages (MessageList::sharesEarlierMessages); a message that takes
// the last one's place is a dataChanged of that row too.
//
// Two messages with one id (a continued reply comes back as a second message with the reply's id)
// make one row, where the id first stood, showing the latest of them (the one message(id)
// answers); the repeat is noted in the log once per id. A change of the signed-in user touches only the
// header roles of user rows. Main thread.
#include "Logging/Log.h"
#include "Tarvik/ConversationCoordinatorState.h"
#include "Tarvik/MessageList.h"
#include "Tarvik/User.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace Vantrel {

class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the messages view model")

public:
    // In QML each role is named as here without "Role" ("kind", "messageId", "displayContent", ...).
    enum Role {
        // "message" or "error": the list's delegate chooser.
        kindRole = Qt::UserRole + 1,
        // Message rows (empty on the error row).
        messageIdRole,
        // Header: the author's raw role ("user", "assistant", "browseQuery", ...) and model family
        // ("qrm3_5", "qrm4"; not named "model", which a list delegate keeps for its own use); the
        // signed-in user's given name and picture URL on user rows (empty on others); the plug-in's
        // name and logo URL on plug-in output rows (empty on others).
        authorRoleRole,
        modelFamilyRole,
        userNameRole,
        userPictureUrlRole,
        pluginNameRole,
        pluginLogoUrlRole,
        // Content: the text the row's Markdown view shows and whether it is plain text rather than
        // Markdown; whether the message is still arriving (incomplete while its conversation
        // streams); its completion and moderation marks.
        displayContentRole,
        displayPlainTextRole,
        isStreamingRole,
        isCompleteRole,
        isFlaggedRole,
        isBlockedRole,
        canBeContinuedRole,
        // Error row: the text shown above Retry, whether a retry runs, whether Retry can be pressed.
        errorTextRole,
        errorBusyRole,
        errorEnabledRole,
    };
    Q_ENUM(Role)

    explicit MessageListModel(std::shared_ptr<Logging::LoggerProtocol> logger = {},
                              QObject *parent = nullptr);
    ~MessageListModel() override;

    void setMessages(const Tarvik::MessageList &messages);
    // The error of the erroredOut state; nothing in every other state.
    void setError(const std::optional<Tarvik::ConversationCoordinatorError> &error);
    // Whether this conversation awaits or receives a reply.
    void setConversationStreaming(bool streaming);
    void setCurrentUser(const std::optional<Tarvik::User> &user);
    // The error row's busy state; Retry is enabled when no retry runs and no reply streams anywhere.
    void setRetrying(bool retrying);
    void setAnyReplyStreaming(bool streaming);

    const Tarvik::MessageList &messages() const { return messages_; }
    // The message of a row's id (the latest of a repeated id); null for an unknown id.
    const Tarvik::Message *message(const QString &id) const;
    // The row of a message id; -1 for an unknown id.
    int rowOf(const QString &id) const;

    // What dragging a row carries: {"text/plain": the message's display text} for a message row,
    // an empty map for the error row and for a row that does not exist.
    Q_INVOKABLE QVariantMap dragData(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QVariant messageData(const Tarvik::Message &message, int role) const;
    QVariant errorData(int role) const;
    QList<int> changedRoles(const Tarvik::Message &before, const Tarvik::Message &after) const;
    void emitRowChanged(int row, const QList<int> &roles);
    void emitErrorRowChanged(const QList<int> &roles);
    class RowSteps;
    bool errorEnabled() const;

    Logging::Log log_;
    Tarvik::MessageList messages_;
    // One per row, in row order: each id where it first stands.
    QList<QString> ids_;
    // Per row, the position of its message in messages_.
    QList<qsizetype> messageIndex_;
    QHash<QString, int> rowById_;
    QSet<QString> loggedDuplicates_;
    std::optional<Tarvik::ConversationCoordinatorError> error_;
    std::optional<Tarvik::User> user_;
    bool conversationStreaming_ = false;
    bool retrying_ = false;
    bool anyReplyStreaming_ = false;
};

} // namespace Vantrel
