// The conversation area's answers to the list's requests: Share and Select Text of a message it
// shows (the whole message, or one code block as an item of it), the select-text model kept while
// the sheet is up and given each new source, and ids it does not show dropped with an error.
#include "MainFixture.h"
#include "Vantrel/UI/Main/ConversationViewModel.h"

#include <QSignalSpy>

using namespace MainTest;
using TarvikTest::drainEvents;

class ConversationRequestsTest : public QObject {
    Q_OBJECT

private slots:
    void selectTextOfAMessageOrOfOneCodeBlock() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        f.context->setCurrentCoordinator(f.provider->coordinator(stored));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        drainEvents();
        QSignalSpy changes(&area, &Vantrel::ConversationViewModel::selectTextModelChanged);

        area.selectText(QStringLiteral("A-C-1"));
        QPointer<Vantrel::SelectTextSheetModel> model = area.selectTextModel();
        QVERIFY(model);
        QCOMPARE(model->sourceId(), QStringLiteral("message_A-C-1"));
        // Another request while the sheet is up gives the same sheet its new source.
        area.selectText(QStringLiteral("A-C-1"), QStringLiteral("print(1)"));
        QCOMPARE(area.selectTextModel(), model.data());
        QCOMPARE(model->sourceId(), QStringLiteral("markdown_item_A-C-1"));
        QCOMPARE(changes.size(), 1);

        area.clearSelectText();
        QCOMPARE(area.selectTextModel(), nullptr);
        QCOMPARE(changes.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!model, 2000);
    }

    void shareOfAShownMessage() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        f.context->setCurrentCoordinator(f.provider->coordinator(stored));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        drainEvents();
        area.share(QStringLiteral("A-C-1"));
        const auto *shared = dynamic_cast<const Child *>(area.shareViewModel());
        QVERIFY(shared);
        QCOMPARE(shared->messageId, QStringLiteral("A-C-1"));
        QCOMPARE(shared->conversationId, QStringLiteral("C-1"));
    }

    // A request for a message the conversation does not show (gone with a regeneration, or of
    // another conversation) opens nothing and keeps what is open.
    void anIdNotShownOpensNothing() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        f.context->setCurrentCoordinator(f.provider->coordinator(stored));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        drainEvents();
        area.selectText(QStringLiteral("A-C-1"));
        const QString source = area.selectTextModel()->sourceId();
        f.logger->clear();
        QSignalSpy shares(&area, &Vantrel::ConversationViewModel::shareViewModelChanged);
        area.share(QStringLiteral("elsewhere"));
        area.selectText(QStringLiteral("elsewhere"), QStringLiteral("code"));
        QCOMPARE(shares.size(), 0);
        QCOMPARE(area.shareViewModel(), nullptr);
        QCOMPARE(area.selectTextModel()->sourceId(), source);
        QCOMPARE(f.logger->lines().count(QStringLiteral("error: No message to act on with ID elsewhere")), 2);
    }
};

VANTREL_TEST_MAIN(ConversationRequestsTest)
#include "ConversationRequestsTest.moc"
