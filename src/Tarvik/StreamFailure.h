#pragma once
// How a failed reply is reported, read from the error that ended its stream: the failure the
// conversation shows, the reason of the completion-error event and the error log line. A refusal's
// body is read in the backend's two shapes ({"detail": {"message", "code", "clearsIn"}} and
// {"detail": "..."}), else as text. Computes only. Any thread.
#include "Tarvik/ConversationCoordinatorState.h"

#include <exception>

namespace Tarvik {

struct StreamFailure {
    // What the conversation shows; none when the stream ends silently (a stop, or any failure other
    // than the backend's while the remote switch disableStreamingNetworkErrorFix is on), which
    // records nothing at all.
    std::optional<ConversationCoordinatorError> shown;
    // The reason of the completion-error event, cut to a record's length; none: no event.
    std::optional<QString> reason;
    // The error log line and the error attached to it (null: none).
    QString logMessage;
    std::exception_ptr logError;

    static StreamFailure read(std::exception_ptr error, bool networkErrorFixDisabled);
};

} // namespace Tarvik
