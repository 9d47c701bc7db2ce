/*
 * Builds tokens from JSON claims and checks what the decoder reads back from them, and that it
 * throws JwtError for text that is no token. The helpers encode the parts as a JWT has them, so a
 * test states only its claims. Lookups answer nullopt for a claim that is missing, of another type
 * or out of range, while malformed text already fails in decode.
 */
#include "Platform/Jwt/JwtClaims.h"
#include "Support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>

using Platform::JwtClaims;
using Platform::JwtError;

namespace {

// JWT parts use the URL alphabet without padding, so "=" never appears in the result.
QString part(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The last part is the same whatever the claims are, so decoding here must not depend on a
// signature that matches them.
QString token(const QJsonObject &claims) {
    return part(R"({"alg":"HS256","typ":"JWT"})") + u'.' + part(QJsonDocument(claims).toJson()) +
           QStringLiteral(".c2lnbmF0dXJl");
}

} // namespace

class JwtClaimsTest : public QObject {
    Q_OBJECT

private slots:
    void readsNamedClaims() {
        const QJsonObject userClaim{{QStringLiteral("user_id"), QStringLiteral("user-1")}};
        const JwtClaims claims =
            JwtClaims::decode(token({{QStringLiteral("iss"), QStringLiteral("https://id.test/")},
                                     {QStringLiteral("exp"), 1700000060},
                                     {QStringLiteral("https://id.test/auth"), userClaim},
                                     {QStringLiteral("aud"), QJsonArray{"api", "userinfo"}}}));
        QCOMPARE(claims.string(QStringLiteral("iss")), QStringLiteral("https://id.test/"));
        QCOMPARE(claims.date(QStringLiteral("exp")), QDateTime::fromSecsSinceEpoch(1700000060, Qt::UTC));
        // The claim's name is a URL and is looked up whole, with its dots and slashes not taken as
        // a path.
        QCOMPARE(claims.claim(QStringLiteral("https://id.test/auth")).toObject(), userClaim);
        QVERIFY(claims.hasAudience(QStringLiteral("userinfo")));
        QVERIFY(!claims.hasAudience(QStringLiteral("other")));
        // A number is not turned into text: the claim exists, but asking for it as a string gives
        // none.
        QCOMPARE(claims.string(QStringLiteral("exp")), std::nullopt);
        QCOMPARE(claims.date(QStringLiteral("missing")), std::nullopt);
    }

    // The first two values lie far outside a 64-bit integer, about 9.2e18 either way, so they have
    // to be refused before any conversion to whole seconds. The third is the last second of the
    // year 9999 and must still give a date.
    void aDateNoClockReachesIsNone() {
        const JwtClaims claims = JwtClaims::decode(token({{QStringLiteral("exp"), 6.7e87},
                                                          {QStringLiteral("iat"), -1e300},
                                                          {QStringLiteral("nbf"), 253402300799.0}}));
        QCOMPARE(claims.date(QStringLiteral("exp")), std::nullopt);
        QCOMPARE(claims.date(QStringLiteral("iat")), std::nullopt);
        QCOMPARE(claims.date(QStringLiteral("nbf")),
                 QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    }

    // The standard lets "aud" be one string or an array of them, so the lookup has to handle both
    // forms.
    void aSingleAudienceIsAString() {
        const JwtClaims claims =
            JwtClaims::decode(token({{QStringLiteral("aud"), QStringLiteral("client")}}));
        QVERIFY(claims.hasAudience(QStringLiteral("client")));
    }

    void refusesWhatIsNoToken_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("two parts") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0");
        // The "*" is outside the base64url alphabet; Qt's decoder skips such characters by default
        // instead of reporting them.
        QTest::newRow("payload not base64url") << QStringLiteral("a.b*c.d");
        QTest::newRow("payload not JSON") << QStringLiteral("a.") + part("not json") + QStringLiteral(".d");
        // This is valid JSON, but claims are looked up by name, so the top level has to be an
        // object.
        QTest::newRow("payload an array") << QStringLiteral("a.") + part("[1]") + QStringLiteral(".d");
    }

    // The error never repeats the text it was given.
    void refusesWhatIsNoToken() {
        QFETCH(QString, text);
        try {
            JwtClaims::decode(text);
            QFAIL("decoded");
        } catch (const JwtError &e) {
            // Every string contains the empty one, so the empty row is excused from this check.
            QVERIFY(text.isEmpty() || !QString::fromUtf8(e.what()).contains(text));
        }
    }
};

VANTREL_TEST_CLASS(JwtClaimsTest)
#include "JwtClaimsTest.moc"
