/*
 * Checks which addresses LinkPolicy passes to its opener and what open() reports. The opener is a
 * function given to the constructor, so a test can record or refuse an address without starting a
 * browser. open() returns true when the rule allows the address and the opener also accepts it.
 */
#include "Support/TestMain.h"

#include "TVKMarkdown/Views/LinkPolicy.h"

#include <QTest>

using namespace TVKMarkdown;

class LinkPolicyTest : public QObject {
    Q_OBJECT

private slots:
    // Only the web and mail leave the app; everything else a reply might hold stays text.
    void opensOnlyWebAndMail_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://docs.example.test/guide?q=1" << true;
        QTest::newRow("http") << "http://example.test/" << true;
        // QUrl lower-cases the scheme when it parses, so this row reads as https.
        QTest::newRow("scheme in capitals") << "HTTPS://example.test/" << true;
        QTest::newRow("mailto") << "mailto:help@example.test" << true;
        QTest::newRow("http without a host") << "http:relative/path" << false;
        QTest::newRow("mailto without an address") << "mailto:" << false;
        QTest::newRow("citation data") << "data:text/plain;base64,Y2l0ZQ==" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("the app's own scheme") << "vantrel://new-conversation" << false;
        QTest::newRow("resource") << "qrc:/TVKMarkdown/MarkdownView.qml" << false;
        QTest::newRow("no scheme") << "example.test/page" << false;
        QTest::newRow("empty") << "" << false;
    }
    void opensOnlyWebAndMail() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> recorded;
        // The opener accepts whatever it gets, so a false from open() here comes from the rule
        // alone.
        const LinkPolicy policy([&](const QUrl &u) {
            recorded.append(u);
            return true;
        });
        QCOMPARE(policy.open(QUrl(url)), opened);
        // Comparing the whole list shows that a refused address does not reach the opener and an
        // allowed one reaches it once, unchanged.
        QCOMPARE(recorded, opened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    }

    // A link the rule allows but nothing on the desktop took (no browser) is not reported as opened.
    void aLinkNothingTookIsNotOpened() {
        const LinkPolicy policy([](const QUrl &) { return false; });
        QVERIFY(!policy.open(QUrl(QStringLiteral("https://example.com/page"))));
    }
};

VANTREL_TEST_CLASS(LinkPolicyTest)
#include "LinkPolicyTest.moc"
