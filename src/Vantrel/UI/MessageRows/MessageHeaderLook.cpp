/*
 * Derives a message's header from its role, plug-in output and the user, and the colours that go
 * with it. authorOf reduces a message to an Author, which header and iconBackground then read
 * independently, so a caller that already has those values can fill an Author itself. Both give a
 * plug-in's answer its own look, but iconBackground does so only under the assistant role. No
 * state is kept; light or dark is an argument of each colour function.
 */
#include "Vantrel/UI/MessageRows/MessageHeaderLook.h"

#include "Styleguide/NamedColors.h"

#include <QLocale>

namespace Vantrel::MessageHeaderLook {

namespace {

using Role = Tarvik::Message::Role;

// The platform's system colours the icon backgrounds use, light and dark.
struct SchemeColor {
    // Written as 0xAARRGGBB; fromRgba keeps the alpha, so a constant needs its leading FF to be
    // opaque.
    QRgb light;
    QRgb dark;
    QColor in(bool darkScheme) const { return QColor::fromRgba(darkScheme ? dark : light); }
};
constexpr SchemeColor systemGreen{0xFF34C759, 0xFF30D158};
constexpr SchemeColor systemPurple{0xFFAF52DE, 0xFFBF5AF2};
constexpr SchemeColor systemBrown{0xFFA2845E, 0xFFAC8E68};
constexpr SchemeColor systemTeal{0xFF30B0C7, 0xFF40C8E0};
constexpr SchemeColor systemOrange{0xFFFF9500, 0xFFFF9F0A};
constexpr SchemeColor lightGray{0xFFAAAAAA, 0xFFAAAAAA};

} // namespace

QString displayName(Role role) {
    switch (role) {
    case Role::user:
        return QStringLiteral("Me");
    case Role::assistant:
        return QStringLiteral("Vantrel");
    case Role::critic:
        return QStringLiteral("Critic");
    case Role::system:
        return QStringLiteral("System");
    case Role::browseQuery:
    case Role::browseResult:
        return QStringLiteral("Browser");
    case Role::quorlinCode:
    case Role::quorlinResult:
        return QStringLiteral("Code Runner");
    case Role::unknownTool:
        return QStringLiteral("Tool");
    }
    return QStringLiteral("Tool");
}

Author authorOf(const Tarvik::Message &message) {
    // Filled by position, so these values must follow the order of Author's fields.
    Author author{message.role, message.model, false, {}, {}};
    if (const auto *output = std::get_if<Tarvik::PluginOutput>(&message.content)) {
        author.pluginOutput = true;
        author.pluginName = output->pluginName;
        author.pluginLogoURL = output->pluginLogoURL;
    }
    return author;
}

QColor iconBackground(const Author &author, bool dark) {
    switch (author.role) {
    case Role::user:
        return lightGray.in(dark);
    case Role::assistant:
        if (author.pluginOutput)
            return QColor(Qt::white);
        // The asset catalogue holds no accents of the model families: their system fallbacks.
        return author.model == Tarvik::Message::ModelType::qrm4 ? systemPurple.in(dark)
                                                                : systemGreen.in(dark);
    case Role::critic:
        return systemBrown.in(dark);
    case Role::system:
        return systemTeal.in(dark);
    case Role::browseQuery:
    case Role::browseResult:
        return systemGreen.in(dark);
    case Role::quorlinCode:
    case Role::quorlinResult:
        return systemOrange.in(dark);
    // Leaves the switch for the red below, which also serves a role without a case.
    case Role::unknownTool:
        break;
    }
    return Styleguide::namedColor(u"SystemRed", dark);
}

QColor warningBackground(bool blocked, bool dark) {
    QColor tint = blocked ? Styleguide::namedColor(u"SystemRed", dark) : systemOrange.in(dark);
    tint.setAlphaF(0.15f);
    return tint;
}

double cornerRadius(IconShape shape) {
    return shape == IconShape::squircle ? 6 : iconSize / 2;
}

Header header(const std::optional<Author> &author, const std::optional<Tarvik::User> &user) {
    Header result;
    if (!author)
        return result;
    QString name = displayName(author->role);
    // Tested before the role, so a plug-in's answer in an assistant row gets neither the app's
    // logo nor its padding.
    if (author->pluginOutput) {
        result.icon = Icon::pluginLogo;
        result.iconURL = author->pluginLogoURL.value_or(QUrl());
        result.shape = IconShape::squircle;
        name = author->pluginName;
    } else if (author->role == Role::assistant) {
        result.icon = Icon::assistantLogo;
        // Inset on each side, which leaves 12 of the 20 for the logo.
        result.iconPadding = 4;
    } else if (author->role == Role::user) {
        result.icon = Icon::remote;
        // Without a user, or with a missing or empty given name, the name stays "Me" from
        // displayName.
        if (user) {
            result.iconURL = user->pictureURL.value_or(QUrl());
            if (user->givenName && !user->givenName->isEmpty())
                name = *user->givenName;
        }
    }
    // Upper-casing follows the default locale: in Turkish, "i" can become a dotted capital.
    result.authorName = QLocale().toUpper(name);
    return result;
}

} // namespace Vantrel::MessageHeaderLook
