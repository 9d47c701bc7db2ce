#pragma once
// The credentials the identity service hands out for one sign-in, kept as one record in the secure
// store. Nothing here is ever logged.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace Platform {

struct IdentityCredentials {
    QString accessToken;
    QString tokenType;
    QString idToken;
    std::optional<QString> refreshToken;
    QDateTime expiresAt;
    std::optional<QString> scope;
    std::optional<QString> recoveryCode;

    // The stored form (a JSON object); fromRecord gives nothing for a record it cannot read.
    QByteArray toRecord() const;
    static std::optional<IdentityCredentials> fromRecord(const QByteArray &record);
};

} // namespace Platform
