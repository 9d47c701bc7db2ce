/*
 * Builds the two fixed shortcuts and turns their phrases into text. A phrase stays a list of
 * literals and placeholders until text joins them with the names it is given; usesModel tells a
 * caller beforehand whether a model name is needed.
 */
#include "VantrelApp/Intents/VantrelShortcuts.h"

namespace VantrelApp {

namespace {

using Piece = ShortcutPhrase::Piece;

ShortcutPhrase withName(const QString &lead) {
    return ShortcutPhrase{{lead, Piece::applicationName}};
}

ShortcutPhrase withNameAndModel(const QString &lead) {
    // With "New chat with " and a model called "Fast" this reads "New chat with Vantrel using
    // Fast".
    return ShortcutPhrase{{lead, Piece::applicationName, QStringLiteral(" using "), Piece::model}};
}

} // namespace

bool ShortcutPhrase::usesModel() const {
    for (const auto &piece : pieces) {
        if (std::holds_alternative<Piece>(piece) && std::get<Piece>(piece) == Piece::model)
            return true;
    }
    return false;
}

QString ShortcutPhrase::text(const QString &applicationName, const QString &modelName) const {
    QString said;
    for (const auto &piece : pieces) {
        // Pieces are joined with nothing between them, so the literals carry their own spaces.
        // Without a model name the model placeholder becomes empty text and the phrase ends in
        // "using ".
        if (const auto *literal = std::get_if<QString>(&piece))
            said += *literal;
        else
            said += std::get<Piece>(piece) == Piece::applicationName ? applicationName : modelName;
    }
    return said;
}

QList<AppShortcut> VantrelShortcuts::appShortcuts() {
    const QString image = QStringLiteral("circle.fill");
    AppShortcut ask{.newChat = false,
                    .continuous = true,
                    .phrases = {withName(QStringLiteral("Ask ")),
                                withName(QStringLiteral("Send a question to ")),
                                withName(QStringLiteral("Query ")), withName(QStringLiteral("Tell "))},
                    .shortTitle = std::nullopt,
                    .systemImageName = image};
    const QStringList newChatLeads{
        QStringLiteral("Start a new chat with "), QStringLiteral("Start a new conversation with "),
        QStringLiteral("New chat with "), QStringLiteral("New conversation with ")};
    QList<ShortcutPhrase> newChatPhrases;
    // Two passes over the four leads give eight phrases, the plain ones first and those with a
    // model after them.
    for (const QString &lead : newChatLeads)
        newChatPhrases.append(withName(lead));
    for (const QString &lead : newChatLeads)
        newChatPhrases.append(withNameAndModel(lead));
    AppShortcut newChat{.newChat = true,
                        .continuous = true,
                        .phrases = newChatPhrases,
                        .shortTitle = std::nullopt,
                        .systemImageName = image};
    return {ask, newChat};
}

} // namespace VantrelApp
