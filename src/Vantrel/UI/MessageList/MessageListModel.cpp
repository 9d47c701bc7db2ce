#include "Vantrel/UI/MessageList/MessageListModel.h"

#include "Vantrel/UI/MessageList/IdKeyedRows.h"
#include "Vantrel/UI/MessageRows/MessageDisplayContent.h"

#include <QUrl>

#include <algorithm>

namespace Vantrel {

using Tarvik::Message;

namespace {

const QString &failedRequestText() {
    static const QString text = QStringLiteral("Your most recent request failed. Please retry!");
    return text;
}

// What the display content is computed from: when none of it changed, neither did the display.
bool displayInputsDiffer(const Message &before, const Message &after) {
    return before.content != after.content || before.isBlocked != after.isBlocked ||
           before.isComplete != after.isComplete;
}

// The roles compared value by value; the display roles are decided from their inputs.
const QList<int> &plainMessageRoles() {
    static const QList<int> roles{
        MessageListModel::messageIdRole,      MessageListModel::authorRoleRole,
        MessageListModel::modelFamilyRole,    MessageListModel::userNameRole,
        MessageListModel::userPictureUrlRole, MessageListModel::pluginNameRole,
        MessageListModel::pluginLogoUrlRole,  MessageListModel::isStreamingRole,
        MessageListModel::isCompleteRole,     MessageListModel::isFlaggedRole,
        MessageListModel::isBlockedRole,      MessageListModel::canBeContinuedRole,
    };
    return roles;
}

} // namespace

MessageListModel::MessageListModel(std::shared_ptr<Logging::LoggerProtocol> logger, QObject *parent)
    : QAbstractListModel(parent)
    , log_(logger ? Logging::Log(std::move(logger)) : Logging::Log::main()) {}

MessageListModel::~MessageListModel() = default;

int MessageListModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    return int(ids_.size()) + (error_ ? 1 : 0);
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    static const QHash<int, QByteArray> names{
        {kindRole, "kind"},
        {messageIdRole, "messageId"},
        {authorRoleRole, "authorRole"},
        {modelFamilyRole, "modelFamily"},
        {userNameRole, "userName"},
        {userPictureUrlRole, "userPictureUrl"},
        {pluginNameRole, "pluginName"},
        {pluginLogoUrlRole, "pluginLogoUrl"},
        {displayContentRole, "displayContent"},
        {displayPlainTextRole, "displayPlainText"},
        {isStreamingRole, "isStreaming"},
        {isCompleteRole, "isComplete"},
        {isFlaggedRole, "isFlagged"},
        {isBlockedRole, "isBlocked"},
        {canBeContinuedRole, "canBeContinued"},
        {errorTextRole, "errorText"},
        {errorBusyRole, "errorBusy"},
        {errorEnabledRole, "errorEnabled"},
    };
    return names;
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    if (row < ids_.size())
        return messageData(messages_.at(messageIndex_.at(row)), role);
    return errorData(role);
}

QVariant MessageListModel::messageData(const Message &message, int role) const {
    const bool byUser = message.role == Message::Role::user;
    switch (role) {
    case kindRole:
        return QStringLiteral("message");
    case messageIdRole:
        return message.id;
    case authorRoleRole:
        return Tarvik::rawValue(message.role);
    case modelFamilyRole:
        return MessageDisplay::modelFamily(message);
    case userNameRole:
        return byUser && user_ ? user_->givenName.value_or(QString()) : QString();
    case userPictureUrlRole:
        return byUser && user_ ? user_->pictureURL.value_or(QUrl()) : QUrl();
    case pluginNameRole:
        return MessageDisplay::pluginName(message);
    case pluginLogoUrlRole:
        return MessageDisplay::pluginLogoUrl(message);
    case displayContentRole:
        return MessageDisplay::displayContent(message).text;
    case displayPlainTextRole:
        return MessageDisplay::displayContent(message).kind == TVKMarkdown::MarkdownContent::Kind::PlainText;
    case isStreamingRole:
        return conversationStreaming_ && !message.isComplete;
    case isCompleteRole:
        return message.isComplete;
    case isFlaggedRole:
        return message.isFlagged;
    case isBlockedRole:
        return message.isBlocked;
    case canBeContinuedRole:
        return message.canBeContinued;
    default:
        return {};
    }
}

QVariant MessageListModel::errorData(int role) const {
    switch (role) {
    case kindRole:
        return QStringLiteral("error");
    case errorTextRole:
        // The backend's own words for an HTTP failure; one fixed text for every other failure.
        if (error_->kind() == Tarvik::ConversationCoordinatorError::Kind::httpError && error_->text())
            return *error_->text();
        return failedRequestText();
    case errorBusyRole:
        return retrying_;
    case errorEnabledRole:
        return errorEnabled();
    default:
        return {};
    }
}

bool MessageListModel::errorEnabled() const {
    return !retrying_ && !anyReplyStreaming_;
}

QList<int> MessageListModel::changedRoles(const Message &before, const Message &after) const {
    QList<int> roles;
    for (int role : plainMessageRoles())
        if (messageData(before, role) != messageData(after, role))
            roles.append(role);
    if (displayInputsDiffer(before, after)) {
        const TVKMarkdown::MarkdownContent was = MessageDisplay::displayContent(before);
        const TVKMarkdown::MarkdownContent is = MessageDisplay::displayContent(after);
        // The kind before the text: a row feeds its Markdown view the pair in one update when the
        // text comes last.
        if (was.kind != is.kind)
            roles.append(displayPlainTextRole);
        if (was.text != is.text)
            roles.append(displayContentRole);
    }
    return roles;
}

void MessageListModel::emitRowChanged(int row, const QList<int> &roles) {
    if (roles.isEmpty())
        return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, roles);
}

void MessageListModel::emitErrorRowChanged(const QList<int> &roles) {
    if (error_)
        emitRowChanged(int(ids_.size()), roles);
}

const Message *MessageListModel::message(const QString &id) const {
    const auto found = rowById_.constFind(id);
    return found == rowById_.cend() ? nullptr : &messages_.at(messageIndex_.at(*found));
}

int MessageListModel::rowOf(const QString &id) const {
    return rowById_.value(id, -1);
}

QVariantMap MessageListModel::dragData(int row) const {
    if (row < 0 || row >= ids_.size())
        return {};
    return {{QStringLiteral("text/plain"), MessageDisplay::displayText(messages_.at(messageIndex_.at(row)))}};
}

// The structural steps of one update, each between its begin and end signals; a row's message
// comes from its place in the next list.
class MessageListModel::RowSteps {
public:
    RowSteps(MessageListModel &model, const QList<QString> &nextIds, const QList<qsizetype> &nextIndex)
        : model_(model)
        , nextIds_(nextIds)
        , nextIndex_(nextIndex) {}

    const QList<QString> &ids() const { return model_.ids_; }

    void removeRows(int first, int last) {
        model_.beginRemoveRows({}, first, last);
        model_.ids_.remove(first, last - first + 1);
        model_.messageIndex_.remove(first, last - first + 1);
        model_.endRemoveRows();
    }
    void moveRow(int from, int to) {
        model_.beginMoveRows({}, from, from, {}, to);
        model_.ids_.move(from, to);
        model_.messageIndex_.move(from, to);
        model_.endMoveRows();
    }
    void insertRows(int first, int last) {
        model_.beginInsertRows({}, first, last);
        for (int row = first; row <= last; ++row) {
            model_.ids_.insert(row, nextIds_.at(row));
            model_.messageIndex_.insert(row, nextIndex_.at(row));
        }
        model_.endInsertRows();
    }

private:
    MessageListModel &model_;
    const QList<QString> &nextIds_;
    const QList<qsizetype> &nextIndex_;
};

void MessageListModel::setMessages(const Tarvik::MessageList &next) {
    // A streamed event: the same messages but the last one, which keeps its id.
    if (!next.isEmpty() && next.size() == messages_.size() && next.sharesEarlierMessages(messages_) &&
        next.last().id == messages_.last().id) {
        const Message before = messages_.last();
        messages_ = next;
        // A last message that repeats an earlier id is shown by that id's row.
        emitRowChanged(rowOf(next.last().id), changedRoles(before, next.last()));
        return;
    }

    // No lookups while the rows move: message() and rowOf() know nothing until the end.
    rowById_.clear();
    QList<QString> nextIds;
    QList<qsizetype> nextIndex;
    QHash<QString, int> nextRowById;
    nextIds.reserve(next.size());
    nextIndex.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i) {
        const QString &id = next.at(i).id;
        // A continued reply comes back as a second message with the reply's id, holding the reply
        // so far: the id's one row, where it first stood, shows the latest of them.
        if (const auto found = nextRowById.constFind(id); found != nextRowById.cend()) {
            // Routine after every Continue, so worth a note, not an error.
            if (!loggedDuplicates_.contains(id)) {
                loggedDuplicates_.insert(id);
                log_.info(QStringLiteral("Two messages share one id; the list shows the latest"), {},
                          {{QStringLiteral("id"), id}});
            }
            nextIndex[*found] = i;
            continue;
        }
        nextRowById.insert(id, int(nextIds.size()));
        nextIds.append(id);
        nextIndex.append(i);
    }

    // What each kept row showed, to compare once the rows stand where they belong.
    const Tarvik::MessageList previous = messages_;
    QHash<QString, qsizetype> previousIndex;
    for (int row = 0; row < ids_.size(); ++row)
        previousIndex.insert(ids_.at(row), messageIndex_.at(row));

    // A message that takes the last one's place (the awaited reply's stand-in giving way to the reply
    // the stream names, a regenerated reply) keeps the row, re-bound in place: its item stays, where
    // a remove and an insert would make the list build the row again mid-stream.
    if (!ids_.isEmpty() && ids_.size() == nextIds.size() && ids_.last() != nextIds.last() &&
        !nextRowById.contains(ids_.last()) && !previousIndex.contains(nextIds.last()) &&
        std::equal(ids_.cbegin(), ids_.cend() - 1, nextIds.cbegin())) {
        previousIndex.insert(nextIds.last(), previousIndex.take(ids_.last()));
        ids_.last() = nextIds.last();
    }

    RowSteps steps(*this, nextIds, nextIndex);
    removeRowsNotIn(steps, nextRowById);

    // Every remaining row now names a message of next: show it from there.
    messages_ = next;
    for (int row = 0; row < ids_.size(); ++row)
        messageIndex_[row] = nextIndex.at(nextRowById.value(ids_.at(row)));

    reorderRowsById(steps, nextIds, previousIndex);
    rowById_ = std::move(nextRowById);

    for (int row = 0; row < ids_.size(); ++row) {
        const auto was = previousIndex.constFind(ids_.at(row));
        if (was != previousIndex.cend())
            emitRowChanged(row, changedRoles(previous.at(*was), messages_.at(messageIndex_.at(row))));
    }
}

void MessageListModel::setError(const std::optional<Tarvik::ConversationCoordinatorError> &error) {
    if (error == error_)
        return;
    const int row = int(ids_.size());
    // Another failure is another row: the old one goes, the new one comes.
    if (error_) {
        beginRemoveRows({}, row, row);
        error_.reset();
        endRemoveRows();
    }
    if (error) {
        beginInsertRows({}, row, row);
        error_ = error;
        endInsertRows();
    }
}

void MessageListModel::setConversationStreaming(bool streaming) {
    if (streaming == conversationStreaming_)
        return;
    conversationStreaming_ = streaming;
    for (int row = 0; row < ids_.size(); ++row)
        if (!messages_.at(messageIndex_.at(row)).isComplete)
            emitRowChanged(row, {isStreamingRole});
}

void MessageListModel::setCurrentUser(const std::optional<Tarvik::User> &user) {
    if (user == user_)
        return;
    const auto name = [](const std::optional<Tarvik::User> &u) { return u ? u->givenName : std::nullopt; };
    const auto picture = [](const std::optional<Tarvik::User> &u) {
        return u ? u->pictureURL : std::nullopt;
    };
    QList<int> roles;
    if (name(user) != name(user_))
        roles.append(userNameRole);
    if (picture(user) != picture(user_))
        roles.append(userPictureUrlRole);
    user_ = user;
    for (int row = 0; row < ids_.size(); ++row)
        if (messages_.at(messageIndex_.at(row)).role == Message::Role::user)
            emitRowChanged(row, roles);
}

void MessageListModel::setRetrying(bool retrying) {
    if (retrying == retrying_)
        return;
    const bool wasEnabled = errorEnabled();
    retrying_ = retrying;
    emitErrorRowChanged(wasEnabled == errorEnabled() ? QList<int>{errorBusyRole}
                                                     : QList<int>{errorBusyRole, errorEnabledRole});
}

void MessageListModel::setAnyReplyStreaming(bool streaming) {
    if (streaming == anyReplyStreaming_)
        return;
    const bool wasEnabled = errorEnabled();
    anyReplyStreaming_ = streaming;
    if (wasEnabled != errorEnabled())
        emitErrorRowChanged({errorEnabledRole});
}

} // namespace Vantrel
