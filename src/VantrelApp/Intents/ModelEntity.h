#pragma once
// A model choice of the signed-in account as the intents offer it to the system: the Ask intent's
// model and the shortcuts' model placeholder (its query is in IntentEntities). A plain value.
#include <QString>

#include <optional>

namespace VantrelApp {

struct ModelEntity {
    static inline const QString typeName = QStringLiteral("Model");

    QString slug; // also the entity's identifier
    QString name; // what the system shows: the model category's name

    const QString &id() const { return slug; }
    QString displayTitle() const { return name; }
    // How the entity reads in a log line.
    static QString describe(const std::optional<ModelEntity> &entity);

    bool operator==(const ModelEntity &) const = default;
};

} // namespace VantrelApp
