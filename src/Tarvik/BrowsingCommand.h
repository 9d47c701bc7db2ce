#pragma once
// One command the assistant gives its browsing tool, parsed from the command text, and the status
// line the message list shows for it (Markdown). A click names its page only in the tool's answer,
// the next message on the branch. Any thread.
#include "API/ConversationMessage.h"

#include <QUrl>

#include <variant>

namespace Tarvik {

class BrowsingCommand {
public:
    struct Unknown {
        QString command;
        bool operator==(const Unknown &) const = default;
    };
    struct Search {
        QString prompt; // as written, quotes included
        std::optional<QString> recencyDays;
        bool operator==(const Search &) const = default;
    };
    struct Quote {
        bool operator==(const Quote &) const = default;
    };
    struct Click {
        std::optional<QUrl> url;
        std::optional<QString> title;
        bool didError = false;
        bool operator==(const Click &) const = default;
    };
    struct Scroll {
        bool operator==(const Scroll &) const = default;
    };
    struct Back {
        bool operator==(const Back &) const = default;
    };
    struct OpenURL {
        std::optional<QUrl> url;
        bool operator==(const OpenURL &) const = default;
    };
    using Value = std::variant<Unknown, Search, Quote, Click, Scroll, Back, OpenURL>;

    BrowsingCommand(Value value)
        : value_(std::move(value)) {}
    // Never fails: a text that matches no command is Unknown.
    static BrowsingCommand parse(const QString &text, const API::ConversationMessage *next);

    const Value &value() const { return value_; }
    // The status line, Markdown.
    QString text() const;

    bool operator==(const BrowsingCommand &) const = default;

private:
    Value value_;
};

// A URL when text is a valid absolute or relative URL (no spaces or other characters URLs forbid).
std::optional<QUrl> parseURL(const QString &text);

} // namespace Tarvik
