#pragma once
// The app's ready-made shortcuts of the Ask intent: asking in the current conversation and starting
// a new one, both continuous, each with its phrases. A phrase is a run of literal pieces, the
// application's name and, for the new chat, the model the user names. Plain values. Any thread.
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace VantrelApp {

struct ShortcutPhrase {
    enum class Piece { applicationName, model };
    // Literal text or a placeholder, in order.
    QList<std::variant<QString, Piece>> pieces;

    bool usesModel() const;
    // The phrase as said, with the placeholders filled in.
    QString text(const QString &applicationName, const QString &modelName = {}) const;
};

struct AppShortcut {
    // The Ask intent's fixed values.
    bool newChat = false;
    bool continuous = false;
    QList<ShortcutPhrase> phrases;
    std::optional<QString> shortTitle;
    QString systemImageName;
};

struct VantrelShortcuts {
    static QList<AppShortcut> appShortcuts();
    static inline const QString shortcutTileColor = QStringLiteral("teal");
};

} // namespace VantrelApp
