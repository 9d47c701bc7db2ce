/*
 * Checks that a link counts as the new-conversation link only when the whole URL is equal, so an
 * added slash, query, fragment or path rules it out.
 */
#include "DeepLinks/DeepLinks.h"
#include "Support/TestMain.h"

class DeepLinksTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheWholeLinkMatches_data() {
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << "vantrel://new-conversation" << true;
        QTest::newRow("trailing slash") << "vantrel://new-conversation/" << false;
        QTest::newRow("query") << "vantrel://new-conversation?source=widget" << false;
        // QUrl tells an empty query from no query, so the question mark alone makes the links
        // differ.
        QTest::newRow("empty query") << "vantrel://new-conversation?" << false;
        QTest::newRow("fragment") << "vantrel://new-conversation#top" << false;
        QTest::newRow("other scheme") << "https://new-conversation" << false;
        QTest::newRow("other link") << "vantrel://new-conversations" << false;
        QTest::newRow("path") << "vantrel://new-conversation/123" << false;
    }
    void onlyTheWholeLinkMatches() {
        QFETCH(QString, incoming);
        QFETCH(bool, matches);
        QCOMPARE(QUrl(incoming) == DeepLinks::NewConversation(), matches);
    }

    void theConstantIsTheDocumentedText() {
        QCOMPARE(DeepLinks::NewConversation().toString(), QStringLiteral("vantrel://new-conversation"));
        // The addresses match only if both calls return a reference to the same object and not to
        // a new one each time.
        QCOMPARE(&DeepLinks::NewConversation(), &DeepLinks::NewConversation());
    }
};

VANTREL_TEST_CLASS(DeepLinksTest)
#include "DeepLinksTest.moc"
