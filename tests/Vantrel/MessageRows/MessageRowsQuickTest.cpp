// The runner of the message rows' QML tests (qml/tst_*.qml): the app's module and style, a code
// highlighter of its own, and a RowTesting singleton: actions hosts that offer given entries for one
// message, or what the message list offers for it (the real rule), and record the actions performed,
// and the links the views hand to the desktop, recorded instead of opened.
#include "Support/MarkdownQuickSetup.h"
#include "Vantrel/UI/MessageList/MessageActions.h"

#include <QVariantList>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)
Q_IMPORT_QML_PLUGIN(StyleguidePlugin)
Q_IMPORT_QML_PLUGIN(TVKMarkdownPlugin)

class ActionsHost : public QObject {
    Q_OBJECT
    // Each performed action as "<number> <message id> <code or null>".
    Q_PROPERTY(QStringList performed MEMBER performed_ NOTIFY performedChanged)

public:
    using QObject::QObject;

    // What the host offers for one message id.
    Q_INVOKABLE void offer(const QString &messageId, const QVariantList &entries) {
        messageId_ = messageId;
        entries_ = entries;
    }
    // What the message list offers for a message of this role and state.
    Q_INVOKABLE void offerAsTheListDoes(const QString &messageId, const QString &role, bool complete,
                                        const QString &text, bool anyReplyStreaming) {
        const Tarvik::Message message(messageId, QStringLiteral("c"), messageId,
                                      Tarvik::roleFromRawValue(role).value(), Tarvik::Message::Markdown{text},
                                      Tarvik::Instant::now(), complete, false, false, false,
                                      Tarvik::Message::ModelType::qrm4);
        QVariantList entries;
        for (const Vantrel::MessageAction action :
             Vantrel::offeredActions(message, {anyReplyStreaming, true}))
            entries.append(QVariantMap{{QStringLiteral("action"), int(action)},
                                       {QStringLiteral("title"), Vantrel::title(action)},
                                       {QStringLiteral("symbol"), Vantrel::symbolName(action)}});
        offer(messageId, entries);
    }
    Q_INVOKABLE QVariantList menuEntries(const QString &messageId) const {
        return messageId == messageId_ ? entries_ : QVariantList();
    }
    Q_INVOKABLE void perform(int action, const QString &messageId, const QVariant &code) {
        performed_ << QStringLiteral("%1 %2 %3")
                          .arg(action)
                          .arg(messageId, code.isNull() ? QStringLiteral("null") : code.toString());
        emit performedChanged();
    }

signals:
    void performedChanged();

private:
    QString messageId_;
    QVariantList entries_;
    QStringList performed_;
};

class RowTesting : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList openedLinks MEMBER openedLinks NOTIFY openedLinksChanged)

public:
    QStringList openedLinks;

    // A fresh host; the test's engine does not own it, this object does.
    Q_INVOKABLE ActionsHost *makeHost() {
        auto *host = new ActionsHost(this);
        QQmlEngine::setObjectOwnership(host, QQmlEngine::CppOwnership);
        return host;
    }

signals:
    void openedLinksChanged();
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        markdown_.applicationAvailable([this](const QUrl &url) {
            testing_.openedLinks.append(url.toString());
            emit testing_.openedLinksChanged();
        });
    }
    void qmlEngineAvailable(QQmlEngine *engine) {
        markdown_.qmlEngineAvailable(engine);
        qmlRegisterSingletonInstance("RowTesting", 1, 0, "RowTesting", &testing_);
    }
    void cleanupTestCase() { markdown_.cleanupTestCase(); }

private:
    RowTesting testing_;
    TestSupport::MarkdownQuickSetup markdown_;
};

QUICK_TEST_MAIN_WITH_SETUP(VantrelMessageRowsQuickTest, Setup)
#include "MessageRowsQuickTest.moc"
