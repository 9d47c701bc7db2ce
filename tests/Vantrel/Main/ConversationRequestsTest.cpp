// The conversation area's answers to the list's requests: Share and Select Text of a message it
// shows (the whole message, or one code block as an item of it), the select-text model kept while
// the sheet is up and given each new source, and ids it does not show dropped with an error. The
// remote switch that turns off right-to-left detection reaches the select-text sheet of the screen.
#include "MainFixture.h"
#include "Support/Await.h"
#include "Vantrel/UI/Main/ConversationViewModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextBlock>

using namespace MainTest;
using Flagpole::RemoteFeatureFlagKey;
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
        QTRY_VERIFY_WITH_TIMEOUT(!model, TestSupport::eventWaitMs);
    }

    void shareOfAShownMessage() {
        MainFixture f;
        const auto stored = f.storedConversation(QStringLiteral("C-1"), QStringLiteral("R-1"));
        f.context->setCurrentCoordinator(f.provider->coordinator(stored));
        Vantrel::ConversationViewModel area(f.areaDependencies());
        drainEvents();
        area.share(QStringLiteral("A-C-1"));
        const Vantrel::ShareMessageViewModel *shared = area.shareViewModel();
        QVERIFY(shared);
        QCOMPARE(shared->messageID(), QStringLiteral("A-C-1"));
        QCOMPARE(madeFor(shared), QStringLiteral("C-1"));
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

    // A reply in Hebrew, selected from the main screen's conversation area: its paragraph is set
    // right to left, unless the remote switch turns the detection off and leaves the paragraph's
    // direction to the text (natural).
    void theRemoteSwitchReachesTheSelectTextSheet_data() {
        QTest::addColumn<bool>("detectionOff");
        // Detected, the paragraph is right to left and set to the right; switched off, it is natural:
        // it runs by its own text (right to left here too) from its leading side.
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::newRow("detected") << false << (Qt::AlignRight | Qt::AlignAbsolute);
        QTest::newRow("switched off") << true << Qt::Alignment(Qt::AlignLeading);
    }
    void theRemoteSwitchReachesTheSelectTextSheet() {
        QFETCH(bool, detectionOff);
        QFETCH(Qt::Alignment, alignment);
        MainFixture f;
        f.setFlag(RemoteFeatureFlagKey::disableRTLDetection, detectionOff);
        auto coordinator = f.provider->coordinator(TarvikTest::newConversation(QStringLiteral("C-1")));
        TarvikTest::reply(
            f, *coordinator, QStringLiteral("Hello"),
            {TarvikTest::line(QStringLiteral("R-1"), QStringLiteral("A-1"), QStringLiteral("assistant"),
                              QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd"))});
        f.context->setCurrentCoordinator(coordinator);
        Vantrel::ConversationRootViewModel root(f.rootDependencies());
        Vantrel::ConversationViewModel *area = root.conversationViewModel();
        drainEvents();
        area->selectText(QStringLiteral("A-1"));
        QVERIFY(area->selectTextModel());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextEdit {}", QUrl());
        std::unique_ptr<QObject> edit(component.create());
        QVERIFY2(edit, qPrintable(component.errorString()));
        auto *document = edit->property("textDocument").value<QQuickTextDocument *>();
        area->selectTextModel()->fill(document);
        const QTextBlock block = document->textDocument()->firstBlock();
        QVERIFY(block.text().startsWith(QChar(0x05e9)));
        QCOMPARE(block.blockFormat().layoutDirection(), Qt::RightToLeft);
        QCOMPARE(block.blockFormat().alignment(), alignment);
    }
};

VANTREL_GUI_TEST_CLASS(ConversationRequestsTest)
#include "ConversationRequestsTest.moc"
