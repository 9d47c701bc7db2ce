#pragma once
// The credentials the identity service hands out for one sign-in, kept as one record in the secure
// store. Nothing here is ever logged.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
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

    // The token endpoint's success answer, received at now; nothing when it holds no access token
    // or a lifetime that is no number of seconds. Providers differ in what they send: the
    // lifetime may come as text, or not at all (then the access token's own expiry counts, else one
    // hour), and a renewal may leave the id token out (it is then empty here).
    static std::optional<IdentityCredentials> fromTokenResponse(const QJsonObject &body,
                                                                const QDateTime &now);
};

} // namespace Platform
