#pragma once
// Conversations the benchmarks share: chains of messages of ordinary length, users asking on odd
// indexes and the assistant answering (with its model and a citation) on even ones.
#include "Tarvik/Conversation.h"

namespace BenchCorpus {

inline API::ConversationMessage ordinaryMessage(int index) {
    API::ConversationMessage m;
    m.id = QStringLiteral("message-%1").arg(index);
    m.createTime = 1687219200.0 + index;
    const bool fromUser = index % 2 == 1;
    m.author.role =
        fromUser ? API::ConversationMessageAuthorRole::user : API::ConversationMessageAuthorRole::assistant;
    m.content = API::TextContent::fromText(
        QStringLiteral(
            "A reply of ordinary length with some **Markdown**, a list and a sentence or two more. ")
            .repeated(fromUser ? 1 : 4));
    if (!fromUser) {
        m.endTurn = true;
        m.metadata = API::ConversationMessageMetadata{};
        m.metadata->modelSlug = QStringLiteral("qrm-4");
        m.metadata->citations = QList<API::ConversationMessageMetadataCitation>{
            {10,
             20,
             API::ConversationMessageMetadataCitationMetadata{"Source", "https://example.com/a", {}, {}},
             {}}};
    }
    return m;
}

// A system root and a chain of `messages` messages whose last is the current leaf; with
// branchEvery, every such node also has a regenerated sibling off the shown branch.
inline Tarvik::Conversation chainConversation(int messages, int branchEvery = 0) {
    using namespace Tarvik;
    Conversation conversation(QStringLiteral("bench"), ConversationConfig::defaultConfig());
    TreeNodePtr parent = conversation.tree()->rootNode();
    for (int i = 1; i <= messages; ++i) {
        auto child = TreeNode::make(QStringLiteral("node-%1").arg(i), Instant{double(i)}, ordinaryMessage(i));
        parent->add(child);
        if (branchEvery > 0 && i % branchEvery == 0)
            parent->add(
                TreeNode::make(QStringLiteral("branch-%1").arg(i), Instant{double(i)}, ordinaryMessage(i)));
        parent = child;
    }
    conversation.currentLeafNodeId = parent->id();
    return conversation;
}

} // namespace BenchCorpus
