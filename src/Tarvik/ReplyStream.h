#pragma once
// One reply of a conversation at a time: the stream request through the backend client, each
// response grown into the coordinator's tree under its leaf, and the end of the reply (normal,
// stopped, failed or replaced). A reply replaced by a newer one leaves everything to the newer one
// (no end steps, no failure handling); a reply the user stops still ends as usual with what it has
// received. Part of a ConversationCoordinator; main thread.
#include "API/ConversationStreamBodies.h"
#include "Platform/Async/TaskHandle.h"

#include <QPointer>

namespace Tarvik {

class ConversationCoordinator;
class TreeNode;

class ReplyStream {
public:
    explicit ReplyStream(ConversationCoordinator &coordinator)
        : coordinator_(coordinator) {}

    // Runs the reply to request, replacing (and so stopping) the running one.
    void start(API::ConversationStreamRequest request);
    // Stops the running reply, which ends with what it has received.
    void stop() { slot_.stop(); }
    // Waits until the reply running now has ended, however it ends; at once when none runs. The wait
    // may outlive the coordinator.
    QCoro::Task<void> finished() const { return slot_.finished(); }

private:
    using Generation = Platform::TaskSlot::Generation;

    static QCoro::Task<void> run(QPointer<ConversationCoordinator> self,
                                 API::ConversationStreamRequest request, std::stop_token stop,
                                 Generation generation);
    // Grows the reply by one response: a new node under the leaf for a message not seen in this
    // stream (responseNode), else that node's content replaced.
    void apply(const API::ConversationStreamResponse &response, std::shared_ptr<TreeNode> &responseNode);
    // The end steps of a reply that still holds the slot: ready and the follow-up work after a
    // normal end, the failure as StreamFailure reads it otherwise.
    void end(std::exception_ptr failure);

    ConversationCoordinator &coordinator_;
    Platform::TaskSlot slot_;
};

} // namespace Tarvik
