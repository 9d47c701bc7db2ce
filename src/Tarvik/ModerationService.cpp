/*
 * Turns one message of a conversation tree into the text to be judged, sends it under the
 * conversation's remote id and returns the verdict. moderate builds the whole request through
 * moderationInput before it waits, so nothing is read from the tree after the reply.
 */
#include "Tarvik/ModerationService.h"
#include "API/API.h"
#include "API/MessageBodies.h"

namespace Tarvik {

namespace {
constexpr int ancestorsOfANonUserMessage = 3;
}

ModerationServiceError::ModerationServiceError(Kind kind)
    : Error("the conversation has no remote id")
    , kind_(kind) {}

QString moderationInput(const Tree &tree, const TreeNode &node) {
    QList<const TreeNode *> nodes{&node};
    if (node.content().author.role != API::ConversationMessageAuthorRole::user) {
        // For a reply under a user message under a root, the list becomes reply, user, root; the
        // third attempt finds no parent, so three texts are sent instead of four.
        for (int attempt = 0; attempt < ancestorsOfANonUserMessage; ++attempt) {
            const auto &parent = nodes.last()->parent();
            const TreeNodePtr found = parent ? tree.node(*parent) : nullptr;
            if (!found)
                break; // every later attempt would look up the same missing parent
            nodes.append(found.get());
        }
    }
    QStringList texts;
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it)
        texts.append((*it)->content().text());
    return texts.join(QStringLiteral("\n\n"));
}

ModerationService::ModerationService(std::shared_ptr<API::API> api)
    : api_(std::move(api)) {}

QCoro::Task<API::ModerationResult> ModerationService::moderate(Conversation conversation, TreeNodePtr node,
                                                               std::stop_token stop) const {
    if (!conversation.remoteId)
        throw ModerationServiceError(ModerationServiceError::Kind::missingRemoteId);
    API::ModerationRequest request(*conversation.remoteId, node->content().id,
                                   moderationInput(*conversation.tree(), *node));
    // Copied out because the request is moved into the call below.
    const QString messageId = request.messageId;
    const API::ModerationResponse response = co_await api_->moderation(std::move(request), stop);
    co_return API::ModerationResult{messageId, response.flagged, response.blocked};
}

} // namespace Tarvik
