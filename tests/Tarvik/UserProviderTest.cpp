// The user made from "/me" (names, initials, picture, staff address) and the provider around it:
// what it publishes and records when the request succeeds, when nobody is signed in and when the
// request fails.
#include "Tarvik/UserProvider.h"
#include "Auth/AuthError.h"
#include "Platform/Config/DeploymentConfig.h"
#include "ScriptedClient.h"
#include "Support/Await.h"
#include "Support/TestMain.h"

#include <QProcessEnvironment>
#include <QTest>

using namespace Tarvik;
using TestSupport::awaitTask;

namespace {

API::UserResponse response(QString name, std::optional<QString> picture = std::nullopt,
                           QString email = QStringLiteral("ada@example.org")) {
    return API::UserResponse{QStringLiteral("user-1"), std::move(email), std::move(name), std::move(picture),
                             0};
}

// One call of the recorder the provider is given. The defaulted comparison lets a test compare the
// whole list of calls, so extra calls show up as well.
struct RecordedInfo {
    std::optional<QString> id;
    QJsonObject extraInfo;
    bool operator==(const RecordedInfo &) const = default;
};

} // namespace

class UserProviderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TarvikTest::ScriptedClient> client_;
    std::unique_ptr<UserProvider> provider_;
    QList<RecordedInfo> recorded_;

    // Scripts a good answer with a fixed id and address. The name is pasted into the JSON as it
    // is, so it must hold no quote or backslash.
    void answerMe(const QByteArray &name) {
        client_->transport->answer(
            200, "{\"id\": \"user-1\", \"email\": \"ada@example.org\", \"name\": \"" + name +
                     "\", \"picture\": \"https://pictures.example/ada.png\", \"created\": 1}");
    }

private slots:
    void init() {
        client_ = std::make_unique<TarvikTest::ScriptedClient>();
        recorded_.clear();
        provider_ = std::make_unique<UserProvider>(
            client_->api, QStringLiteral("DEVICE-1"),
            [this](const std::optional<QString> &id, const QJsonObject &extraInfo) {
                recorded_.append({id, extraInfo});
            });
    }
    void cleanup() {
        // The provider goes before the client it was built on; its recorder also writes into this
        // object, so it should not outlast a test.
        provider_.reset();
        client_.reset();
    }

    void namesAndInitials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<std::optional<QString>>("family");
        QTest::addColumn<QString>("initials");
        using S = std::optional<QString>;
        // The first word is the given name and the last the family name. With one word these are
        // the same, hence Ada twice and the initials AA.
        QTest::newRow("one word fills both") << "Ada" << S("Ada") << S("Ada") << "AA";
        // Runs of spaces give no empty words. The initials are capitals while the names keep their
        // case.
        QTest::newRow("padded two words") << "  ada   lovelace " << S("ada") << S("lovelace") << "AL";
        QTest::newRow("three words drop the middle")
            << "Ada King Lovelace" << S("Ada") << S("Lovelace") << "AL";
        // Without a word there are no names, and the initials become a smiley instead of an empty
        // text.
        QTest::newRow("empty") << "" << S() << S() << ":)";
        QTest::newRow("spaces only") << "   " << S() << S() << ":)";
        // The first letter here is two code points, e and U+0301. Taking a single QChar would lose
        // the accent, so the initial has to be the whole visible letter, put into a capital.
        QTest::newRow("a combining mark stays with its letter")
            << QString::fromUtf8("e\u0301mile zola") << S(QString::fromUtf8("e\u0301mile")) << S("zola")
            << QString::fromUtf8("E\u0301Z");
    }
    void namesAndInitials() {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, given);
        QFETCH(std::optional<QString>, family);
        QFETCH(QString, initials);
        const User user = User::from(response(name));
        QCOMPARE(user.givenName, given);
        QCOMPARE(user.familyName, family);
        QCOMPARE(user.initials(), initials);
        QCOMPARE(user.id, std::optional<QString>("user-1"));
        QCOMPARE(user.auth0ID, user.id);
        QCOMPARE(user.email, std::optional<QString>("ada@example.org"));
    }

    void pictureAndStaffAddress() {
        QCOMPARE(User::from(response("A", QStringLiteral("https://pictures.example/a.png"))).pictureURL,
                 std::optional<QUrl>(QUrl(QStringLiteral("https://pictures.example/a.png"))));
        // Text that does not parse as a URL gives no picture, the same as a missing one.
        QCOMPARE(User::from(response("A", QStringLiteral("http://exa mple/%zz"))).pictureURL, std::nullopt);
        QCOMPARE(User::from(response("A")).pictureURL, std::nullopt);

        // The domain comes from the configuration, not from a built-in default.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("VANTREL_STAFF_EMAIL_DOMAIN"), QStringLiteral("crew.example"));
        const QString domain = Platform::DeploymentConfig::load(environment).staffEmailDomain;
        QVERIFY(User::from(response("A", {}, "ada@crew.example")).isEmployee(domain));
        QVERIFY(!User::from(response("A", {}, "ada@CREW.example")).isEmployee(domain));
        // This address ends with the domain's letters and the next one has them right after the @,
        // so neither a suffix nor a prefix test would do: the part after the @ has to be the
        // domain exactly, capitals included.
        QVERIFY(!User::from(response("A", {}, "ada@notcrew.example")).isEmployee(domain));
        QVERIFY(!User::from(response("A", {}, "ada@crew.example.org")).isEmployee(domain));
        QVERIFY(!User::from(response("A", {}, "ada@tarvik.com")).isEmployee(domain));
        // An empty domain does not match here, even though the part after the @ is empty too and
        // would be equal to it.
        QVERIFY(!User::from(response("A", {}, "ada@")).isEmployee(QString()));
    }

    void aRefreshPublishesTheUserAndRecordsItsIds() {
        answerMe("Ada Lovelace");
        QList<bool> flags;
        auto subscription =
            provider_->isRefreshingUserPublisher().subscribe(this, [&](bool f) { flags.append(f); });
        const std::optional<User> user = awaitTask(provider_->refreshCurrentUser());
        QVERIFY(user);
        QCOMPARE(user->givenName, std::optional<QString>("Ada"));
        QCOMPARE(provider_->currentUser(), user);
        QVERIFY(!provider_->isRefreshingUser());
        // Just the presence of true is checked, which leaves open how many values the publisher
        // sends; the line above covers the end state.
        QVERIFY(flags.contains(true));
        QCOMPARE(recorded_,
                 (QList<RecordedInfo>{{QStringLiteral("user-1"),
                                       QJsonObject{{"auth0_id", "user-1"}, {"device_id", "DEVICE-1"}}}}));
        const QUrl url = client_->transport->requests[0].url;
        QCOMPARE(url.path(), QStringLiteral("/backend-api/me"));
        QCOMPARE(url.query(), QStringLiteral("include_groups=true"));
    }

    void nobodySignedInClearsTheUserWithoutAnError() {
        // A first refresh puts a user in place, so there is something to clear.
        answerMe("Ada Lovelace");
        awaitTask(provider_->refreshCurrentUser());
        client_->tokens->failure =
            std::make_exception_ptr(Auth::AuthError(Auth::AuthError::Kind::noValidCredentialsFound));
        QCOMPARE(awaitTask(provider_->refreshCurrentUser()), std::nullopt);
        QCOMPARE(provider_->currentUser(), std::nullopt);
        QVERIFY(!provider_->isRefreshingUser());
        // The missing user is recorded too: no user id and no auth0_id member, but the device id
        // stays.
        QCOMPARE(recorded_.last(), (RecordedInfo{std::nullopt, QJsonObject{{"device_id", "DEVICE-1"}}}));
    }

    void aFailureKeepsTheLastUserAndItsInformation() {
        answerMe("Ada Lovelace");
        const std::optional<User> before = awaitTask(provider_->refreshCurrentUser());
        client_->transport->answer(500, R"({"detail": "down"})");
        QVERIFY_THROWS_EXCEPTION(API::APIError, awaitTask(provider_->refreshCurrentUser()));
        QCOMPARE(provider_->currentUser(), before);
        QVERIFY(!provider_->isRefreshingUser());
        // The one record is from the first refresh; the failed one adds none.
        QCOMPARE(recorded_.size(), 1);
    }
};

VANTREL_TEST_CLASS(UserProviderTest)
#include "UserProviderTest.moc"
