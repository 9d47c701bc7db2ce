#pragma once
// Messages for the message list's tests and benchmark: one constructor with the fields the list
// reads, everything else fixed.
#include "Tarvik/Message.h"

#include <QMetaType>

namespace TestSupport {

struct MessageSample {
    QString id;
    Tarvik::Message::Role role = Tarvik::Message::Role::assistant;
    QString text = QStringLiteral("Hello");
    bool isComplete = true;
    QString groupId = {};
    bool isBlocked = false;
    bool canBeContinued = false;

    Tarvik::Message make() const {
        return Tarvik::Message(id, QStringLiteral("conversation-1"), groupId.isEmpty() ? id : groupId, role,
                               Tarvik::Message::Markdown{text},
                               Tarvik::Instant::fromUnixSeconds(1'700'000'000), isComplete, isBlocked, false,
                               canBeContinued, Tarvik::Message::ModelType::qrm4);
    }
    operator Tarvik::Message() const { return make(); }
};

} // namespace TestSupport

Q_DECLARE_METATYPE(TestSupport::MessageSample)
