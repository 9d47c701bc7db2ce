#pragma once
// The author header of a message row as plain functions: the name each role goes by, the colour
// behind the author's icon (and the content warning's tint), and what the header shows for a message (which
// icon, its shape and padding, the upper-cased name). The row's QML reads them through MessageHeaderModel.
// Any thread.
#include "Tarvik/Message.h"
#include "Tarvik/User.h"

#include <QColor>
#include <QString>
#include <QUrl>

#include <optional>

namespace Vantrel::MessageHeaderLook {

// "Me", "Vantrel", "Critic", "System", "Browser" (both browsing roles), "Code Runner" (both roles of
// the code-execution tool), "Tool".
QString displayName(Tarvik::Message::Role role);

// What a header needs of its message.
struct Author {
    Tarvik::Message::Role role = Tarvik::Message::Role::assistant;
    Tarvik::Message::ModelType model = Tarvik::Message::ModelType::qrm3_5;
    bool pluginOutput = false; // the message is a plug-in's answer
    QString pluginName;
    std::optional<QUrl> pluginLogoURL;
    bool operator==(const Author &) const = default;
};
Author authorOf(const Tarvik::Message &message);

// The colour behind the icon in the light or dark scheme: by role, white behind a plug-in's logo
// in an assistant row, and for the assistant the accent of its model family.
QColor iconBackground(const Author &author, bool dark);

// The box of the content warning: system red for a blocked message, else system orange, at 15 %.
QColor warningBackground(bool blocked, bool dark);

enum class IconShape { circle, squircle };
enum class Icon {
    none,
    assistantLogo, // the app's own logo, drawn in its own colour
    remote,        // iconURL, a picture through the credential-free image loader
    pluginLogo,    // iconURL, a plug-in's logo through the loader's logo path (vector logos too)
};

struct Header {
    Icon icon = Icon::none;
    QUrl iconURL;
    IconShape shape = IconShape::circle;
    double iconPadding = 0; // the icon's inset inside its coloured background
    QString authorName;     // upper-cased with the current locale; empty without a message
    bool operator==(const Header &) const = default;
};

// The icon is 20 by 20; a circle's corner radius is half that, a squircle's 6.
inline constexpr double iconSize = 20;
double cornerRadius(IconShape shape);

// A plug-in's answer is headed by the plug-in (its logo in a squircle, its name), whatever the
// role. Otherwise the assistant shows its logo, and the user their picture and given name (else
// "Me"); every other role shows its name alone. No author (a missing message): nothing at all.
Header header(const std::optional<Author> &author, const std::optional<Tarvik::User> &user);

} // namespace Vantrel::MessageHeaderLook
