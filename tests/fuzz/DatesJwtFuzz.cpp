// The date reader of backend bodies and the claim reader of tokens. Invariants: a date read is valid,
// in UTC, and (within the years 1 to 9999) reads back the same from its own ISO form; a token gives claims or
// JwtError, and its claims never throw or give an invalid date.
#include "FuzzSupport.h"

#include "Platform/Json/LenientISO8601DateFormatter.h"
#include "Platform/Jwt/JwtClaims.h"

#include <QTimeZone>

namespace {

void checkDate(QStringView text) {
    const std::optional<QDateTime> date = API::LenientISO8601DateFormatter::date(text);
    if (!date)
        return;
    FUZZ_CHECK(date->isValid());
    FUZZ_CHECK(date->timeSpec() == Qt::UTC);
    // A zone may carry the first or last day past the years four digits write (0001-01-01T00:00:00+01:00
    // is in the year 0 in UTC): such a date has no form of its own to read back from.
    if (date->date().year() < 1 || date->date().year() > 9999)
        return;
    const QString written = date->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    const std::optional<QDateTime> again = API::LenientISO8601DateFormatter::date(written);
    FUZZ_CHECK(again && *again == *date);
}

void checkClaims(const QString &token) {
    try {
        const Platform::JwtClaims claims = Platform::JwtClaims::decode(token);
        for (const QString &name : {QStringLiteral("exp"), QStringLiteral("iat"), QStringLiteral("nbf")}) {
            if (const std::optional<QDateTime> date = claims.date(name))
                FUZZ_CHECK(date->isValid());
        }
        (void)claims.string(QStringLiteral("sub"));
        (void)claims.hasAudience(QStringLiteral("http://127.0.0.1:47110/v1"));
    } catch (const Platform::JwtError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    checkDate(text);
    checkClaims(text);
    // The same bytes as a token's payload, so the claims' JSON is explored too.
    checkClaims(
        QStringLiteral("eyJhbGciOiJSUzI1NiJ9.") +
        QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
        QStringLiteral(".c2ln"));
    return 0;
}
