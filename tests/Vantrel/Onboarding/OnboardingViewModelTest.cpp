// The onboarding model: the state of every kind of token, the texts per state, the page opening
// once the address is verified and never twice, the links acting on the session, a failed renewal
// logged by the link's name, and the page closing with the error state and with the screen.
#include "Support/Await.h"
#include "Support/TestMain.h"
#include "Vantrel/Onboarding/OnboardingFixture.h"

#include <QSignalSpy>

using namespace OnboardingTestSupport;
using Vantrel::OnboardState;
using Vantrel::OnboardURLEvent;

Q_DECLARE_METATYPE(Vantrel::OnboardState)
Q_DECLARE_METATYPE(Vantrel::OnboardURLEvent)
class OnboardingViewModelTest : public QObject {
    Q_OBJECT

    static QJsonObject userClaimOf(const QJsonValue &userId) {
        return {{userIdClaim, QJsonObject{{QStringLiteral("user_id"), userId}}}};
    }

private slots:
    void stateOfEachToken_data() {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<OnboardState>("expected");
        const OnboardState error = OnboardState::error(Vantrel::onboardErrorMessage);
        const QString email = QStringLiteral("ada@example.org");
        QTest::newRow("no token") << std::optional<QString>() << error;
        QTest::newRow("not a token") << std::optional<QString>("not.a-token") << error;
        QTest::newRow("empty") << std::optional<QString>("") << error;
        QJsonObject named = userClaimOf(QStringLiteral("user-1"));
        named.insert(profileClaim, QJsonObject{{QStringLiteral("email_verified"), true}});
        QTest::newRow("names a user") << std::optional(tokenWith(named)) << error;
        QJsonObject numericUser = userClaimOf(7);
        numericUser.insert(profileClaim, QJsonObject{{QStringLiteral("email"), email}});
        QTest::newRow("user id not a string")
            << std::optional(tokenWith(numericUser)) << OnboardState::waitingForEmailVerification(email);
        QTest::newRow("no profile") << std::optional(
                                           tokenWith({{QStringLiteral("sub"), QStringLiteral("x")}}))
                                    << error;
        QTest::newRow("profile not an object") << std::optional(tokenWith({{profileClaim, email}})) << error;
        QTest::newRow("verified") << std::optional(verifiedToken()) << OnboardState::onboardWebview();
        QTest::newRow("verified without address")
            << std::optional(tokenWithProfile({{QStringLiteral("email_verified"), true}}))
            << OnboardState::onboardWebview();
        QTest::newRow("unverified") << std::optional(unverifiedToken(email))
                                    << OnboardState::waitingForEmailVerification(email);
        QTest::newRow("verified as text")
            << std::optional(tokenWithProfile({{QStringLiteral("email"), email},
                                               {QStringLiteral("email_verified"), QStringLiteral("true")}}))
            << OnboardState::waitingForEmailVerification(email);
        QTest::newRow("verified as one")
            << std::optional(tokenWithProfile(
                   {{QStringLiteral("email"), email}, {QStringLiteral("email_verified"), 1}}))
            << OnboardState::waitingForEmailVerification(email);
        QTest::newRow("address not a string")
            << std::optional(tokenWithProfile({{QStringLiteral("email"), 42}}))
            << OnboardState::genericWaitingForEmailVerification();
        QTest::newRow("empty profile")
            << std::optional(tokenWithProfile({})) << OnboardState::genericWaitingForEmailVerification();
    }
    void stateOfEachToken() {
        QFETCH(std::optional<QString>, token);
        QFETCH(OnboardState, expected);
        QCOMPARE(Vantrel::onboardState(token, {userIdClaim, profileClaim}), expected);
    }

    // The usual course: the generic texts until the first token arrives, the address while it waits,
    // the page once verified (once, however often a verified token comes), and the page closed when
    // the token names a user.
    void tokensSetTheTextsAndOpenThePageOnce() {
        OnboardingFixture f;
        f.session->publish(unverifiedToken(QStringLiteral("ada@example.org")));
        // The session's facade holds the token before the screen comes, as in the app.
        TestSupport::drainEvents();
        auto model = f.make();
        QCOMPARE(model->contentTitle(), QStringLiteral("Verify your email"));
        QCOMPARE(model->contentText(), QStringLiteral("Please check your email to get started."));
        QSignalSpy changes(model.get(), &Vantrel::OnboardingViewModel::contentChanged);

        QTRY_COMPARE_WITH_TIMEOUT(model->contentAddress(), QStringLiteral("ada@example.org"),
                                  TestSupport::eventWaitMs);
        QCOMPARE(model->contentTitle(), QStringLiteral("Verify your email"));
        QCOMPARE(model->contentText(), QStringLiteral("Tap on the link we sent to"));
        QCOMPARE(changes.size(), 1);

        // The same token again changes nothing.
        f.session->publish(unverifiedToken(QStringLiteral("ada@example.org")));
        TestSupport::drainEvents();
        QCOMPARE(changes.size(), 1);

        f.session->publish(verifiedToken());
        QTRY_COMPARE_WITH_TIMEOUT(f.pages->presented, QList<QUrl>{onboardingPage}, TestSupport::eventWaitMs);
        QCOMPARE(model->contentTitle(), QStringLiteral("Complete the onboarding"));
        QCOMPARE(model->contentText(),
                 QStringLiteral(
                     "We need additional information to set up your account. Fill in the form to continue."));
        QCOMPARE(model->contentAddress(), QString());

        // Another verified token sets the texts again and opens nothing, even once the page is gone.
        f.pages->cancel();
        const qsizetype before = changes.size();
        f.session->publish(verifiedToken(QStringLiteral("ada.l@example.org")));
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), before + 1, TestSupport::eventWaitMs);
        TestSupport::drainEvents();
        QCOMPARE(f.pages->presented.size(), 1);
        QCOMPARE(model->state(), OnboardState::onboardWebview());

        // Cancel kept the state; the button opens the page again, and only one.
        model->verifiedChosen();
        model->verifiedChosen();
        TestSupport::drainEvents();
        QCOMPARE(f.pages->presented.size(), 2);
        QVERIFY(f.pages->isPresented());

        f.session->publish(userToken());
        QTRY_COMPARE_WITH_TIMEOUT(model->contentTitle(), Vantrel::onboardErrorMessage,
                                  TestSupport::eventWaitMs);
        QCOMPARE(model->contentText(), QString());
        QVERIFY(!f.pages->isPresented());
    }

    void withoutATokenTheErrorShows() {
        OnboardingFixture f;
        f.session->state.set(Auth::AuthState::noToken());
        auto model = f.make();
        QTRY_COMPARE_WITH_TIMEOUT(model->contentTitle(), Vantrel::onboardErrorMessage,
                                  TestSupport::eventWaitMs);
        QCOMPARE(model->contentText(), QString());
        QCOMPARE(model->contentAddress(), QString());
    }

    // Each link, in the state it comes in: what the session is asked and what the page does.
    void linksActOnTheSessionAndThePage_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<OnboardURLEvent>("event");
        QTest::addColumn<bool>("renewalFails");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("pagesPresented");
        QTest::addColumn<bool>("pageShown");
        const QString waiting = unverifiedToken(QStringLiteral("ada@example.org"));
        const QString verified = verifiedToken();
        QTest::newRow("verification while waiting renews")
            << waiting << OnboardURLEvent::emailVerify << false << QStringList{"renew"} << 0 << false;
        QTest::newRow("verification while the page shows does nothing")
            << verified << OnboardURLEvent::emailVerify << false << QStringList{} << 1 << true;
        QTest::newRow("callback renews and closes the page")
            << verified << OnboardURLEvent::authExtCallback << false << QStringList{"renew"} << 1 << false;
        QTest::newRow("callback whose renewal fails keeps the page")
            << verified << OnboardURLEvent::authExtCallback << true << QStringList{"renew"} << 1 << true;
        QTest::newRow("sign-out closes the page and logs out")
            << verified << OnboardURLEvent::authSignOut << false << QStringList{"logout"} << 1 << false;
        QTest::newRow("sign-out without a page only logs out")
            << waiting << OnboardURLEvent::authSignOut << false << QStringList{"logout"} << 0 << false;
    }
    void linksActOnTheSessionAndThePage() {
        QFETCH(QString, token);
        QFETCH(OnboardURLEvent, event);
        QFETCH(bool, renewalFails);
        QFETCH(QStringList, steps);
        QFETCH(int, pagesPresented);
        QFETCH(bool, pageShown);
        OnboardingFixture f;
        f.session->publish(token);
        f.session->renewalFails = renewalFails;
        auto model = f.make();
        TestSupport::drainEvents();

        model->handle(event);
        // The link acts on a later turn.
        QVERIFY(f.steps->isEmpty());
        TestSupport::drainEvents();
        QCOMPARE(*f.steps, steps);
        QCOMPARE(f.pages->presented.size(), pagesPresented);
        QCOMPARE(f.pages->isPresented(), pageShown);
        const QStringList errors = f.logger->lines().filter(QStringLiteral("error: "));
        if (renewalFails) {
            QCOMPARE(errors, QStringList{"error: Failed to handle onboard event authExtCallback"});
            QVERIFY(!f.logger->calls().back().error.isEmpty());
        } else {
            QCOMPARE(errors, QStringList{});
        }
    }

    // The verification link while the page was cancelled opens it again without a renewal.
    void verificationLinkReopensACancelledPage() {
        OnboardingFixture f;
        f.session->publish(verifiedToken());
        auto model = f.make();
        QTRY_COMPARE_WITH_TIMEOUT(f.pages->presented.size(), 1, TestSupport::eventWaitMs);
        f.pages->cancel();
        model->handle(OnboardURLEvent::emailVerify);
        TestSupport::drainEvents();
        QCOMPARE(f.pages->presented.size(), 2);
        QCOMPARE(f.session->renewals, 0);
    }

    // A renewal that brings a verified token leads on to the page, as the verification e-mail's link does.
    void renewedVerifiedTokenOpensThePage() {
        OnboardingFixture f;
        f.session->publish(unverifiedToken(QStringLiteral("ada@example.org")));
        f.session->renewedToken = verifiedToken();
        auto model = f.make();
        model->handle(OnboardURLEvent::emailVerify);
        QTRY_COMPARE_WITH_TIMEOUT(f.pages->presented.size(), 1, TestSupport::eventWaitMs);
        QCOMPARE(model->state(), OnboardState::onboardWebview());
    }

    // The page goes with the screen; the sign-out button alone closes none.
    void thePageLeavesWithTheScreen() {
        OnboardingFixture f;
        f.session->publish(verifiedToken());
        auto model = f.make();
        QTRY_VERIFY_WITH_TIMEOUT(f.pages->isPresented(), TestSupport::eventWaitMs);
        model->signOut();
        TestSupport::drainEvents();
        QCOMPARE(f.session->logouts, 1);
        model.reset();
        QVERIFY(!f.pages->isPresented());
    }

    // Without a presenter (no place to show a page) nothing opens and nothing fails.
    void withoutAPresenterNothingOpens() {
        OnboardingFixture f;
        f.container.override(Vantrel::webPagePresenterKey, std::shared_ptr<Platform::WebPagePresenter>());
        f.session->publish(verifiedToken());
        auto model = f.make();
        QTRY_COMPARE_WITH_TIMEOUT(model->state(), OnboardState::onboardWebview(), TestSupport::eventWaitMs);
        model->verifiedChosen();
        TestSupport::drainEvents();
        QVERIFY(f.pages->presented.isEmpty());
    }
};

VANTREL_GUI_TEST_CLASS(OnboardingViewModelTest)
#include "OnboardingViewModelTest.moc"
