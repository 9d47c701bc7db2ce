#pragma once
// The values a conversation coordinator publishes besides its messages: where the conversation
// stands (with the failure of the last request), its title situation, its model and its plug-ins.
// Plain values with derived equality. Any thread.
#include "Platform/Async/Error.h"
#include "Tarvik/Conversation.h"
#include "Tarvik/Model.h"
#include "Tarvik/Plugin.h"

#include <QMetaType>

#include <optional>

namespace Tarvik {

// A failed request of a coordinator. Carried by the erroredOut state; also thrown inside the stream
// for a response without a message. Equal when case and text are equal.
class ConversationCoordinatorError : public Platform::Error {
public:
    enum class Kind {
        httpError,            // the stream failed with an HTTP status; text read from the error body
        streamingError,       // a stream response arrived without a message; its error text
        missingNode,          // a tree node is missing
        titleGenerationError, // the title endpoint answered without a title
        titleUpdateError,     // the backend did not confirm a rename
        unknown,              // any other stream failure
    };

    explicit ConversationCoordinatorError(Kind kind, std::optional<QString> text = std::nullopt);
    Kind kind() const { return kind_; }
    const std::optional<QString> &text() const { return text_; }

    bool operator==(const ConversationCoordinatorError &other) const {
        return kind_ == other.kind_ && text_ == other.text_;
    }

private:
    Kind kind_;
    std::optional<QString> text_;
};

// Where the conversation stands.
class ConversationState {
public:
    enum class Kind { ready, awaitingResponse, receivingResponse, erroredOut };

    ConversationState() = default;
    static ConversationState ready() { return ConversationState(Kind::ready); }
    static ConversationState awaitingResponse() { return ConversationState(Kind::awaitingResponse); }
    static ConversationState receivingResponse() { return ConversationState(Kind::receivingResponse); }
    static ConversationState erroredOut(ConversationCoordinatorError error);

    Kind kind() const { return kind_; }
    // The failure of erroredOut; absent in the other states.
    const std::optional<ConversationCoordinatorError> &error() const { return error_; }
    // A reply is awaited or arriving.
    bool isStreaming() const { return kind_ == Kind::awaitingResponse || kind_ == Kind::receivingResponse; }

    bool operator==(const ConversationState &) const = default;

private:
    explicit ConversationState(Kind kind)
        : kind_(kind) {}

    Kind kind_ = Kind::ready;
    std::optional<ConversationCoordinatorError> error_;
};

// The title situation of a conversation.
class TitleState {
public:
    enum class Kind {
        updating,    // a rename to text is in progress
        titled,      // the conversation has the real title text
        unsupported, // not on the backend yet: no title can be had
        empty,       // on the backend, without a real title yet
        generating,  // a title is being generated
    };

    TitleState() = default;
    static TitleState updating(QString newTitle) { return TitleState(Kind::updating, std::move(newTitle)); }
    static TitleState titled(QString title) { return TitleState(Kind::titled, std::move(title)); }
    static TitleState unsupported() { return TitleState(Kind::unsupported); }
    static TitleState empty() { return TitleState(Kind::empty); }
    static TitleState generating() { return TitleState(Kind::generating); }

    Kind kind() const { return kind_; }
    // The text of updating and titled; "New Chat" for the other cases.
    QString title() const;

    bool operator==(const TitleState &) const = default;

private:
    explicit TitleState(Kind kind, QString text = {})
        : kind_(kind)
        , text_(std::move(text)) {}

    Kind kind_ = Kind::unsupported;
    QString text_;
};

// The title state a conversation implies: titled with its title unless that is absent or exactly
// "New chat"; else empty with a remoteId, unsupported without.
TitleState titleState(const Conversation &conversation);

// The model of a conversation: a known model, or a slug the models provider does not know (yet).
class ModelState {
public:
    ModelState() = default;
    static ModelState unknownSlug(QString slug);
    static ModelState model(Model model);

    QString slug() const { return model_ ? model_->slug : unknownSlug_; }
    const std::optional<Model> &model() const { return model_; }
    bool supportsPlugins() const { return model_ && model_->supportsPlugins(); }

    bool operator==(const ModelState &) const = default;

private:
    QString unknownSlug_;
    std::optional<Model> model_;
};

// A plug-in of a conversation: an installed plug-in, or an id that is not among them.
class PluginType {
public:
    PluginType() = default;
    static PluginType unknownID(QString id);
    static PluginType plugin(Plugin plugin);

    QString id() const { return plugin_ ? plugin_->id : unknownID_; }
    const std::optional<Plugin> &plugin() const { return plugin_; }

    bool operator==(const PluginType &) const = default;

private:
    QString unknownID_;
    std::optional<Plugin> plugin_;
};

} // namespace Tarvik

Q_DECLARE_METATYPE(Tarvik::ConversationState)
Q_DECLARE_METATYPE(Tarvik::TitleState)
