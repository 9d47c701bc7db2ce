#pragma once
// What the intents hand between the intent service and the intents (a reply, a model choice) and the
// failures they report to the user, each with its fixed text. Plain values. Any thread.
#include "Platform/Async/Error.h"

#include <QString>

namespace Vantrel {

struct SendableMessage {
    QString conversationId;
    QString messageId;
    QString text;
    bool operator==(const SendableMessage &) const = default;
};

struct SendableModel {
    QString slug;  // the model slug sent on the wire
    QString title; // the name shown to the user
    bool operator==(const SendableModel &) const = default;
};

class IntentsError : public Platform::Error {
public:
    enum class Kind { notLoggedIn, noResponse, noModel, erroredOut, emptyResponse };

    explicit IntentsError(Kind kind);
    Kind kind() const { return kind_; }
    QString errorDescription() const override;

    bool operator==(const IntentsError &other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

} // namespace Vantrel
