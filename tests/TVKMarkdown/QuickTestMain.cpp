// The runner of the Markdown views' QML tests (ui/tst_*.qml): the module imported as the app imports
// it, the Basic style, offscreen.
#include "Support/MarkdownQuickSetup.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextDocument>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(TVKMarkdownPlugin)
Q_IMPORT_QML_PLUGIN(StyleguidePlugin)

// Records the links the views hand to the desktop instead of opening them (import TVKMarkdownTest).
class LinkRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList opened MEMBER opened NOTIFY openedChanged)

public:
    QStringList opened;
    Q_INVOKABLE void clear() {
        opened.clear();
        emit openedChanged();
    }

signals:
    void openedChanged();
};

// Records the text width and wrap mode of a TextEdit's document at each write that adds characters,
// from the moment it is given the document (import TVKMarkdownTest).
class DocumentWrites : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickTextDocument *document MEMBER document_ WRITE setDocument)
    Q_PROPERTY(QList<qreal> textWidths MEMBER textWidths_ CONSTANT)
    Q_PROPERTY(QList<bool> wrapped MEMBER wrapped_ CONSTANT)

public:
    void setDocument(QQuickTextDocument *document) {
        document_ = document;
        QTextDocument *text = document->textDocument();
        connect(text, &QTextDocument::contentsChange, this, [this, text](int, int, int added) {
            if (added <= 0)
                return;
            textWidths_.append(text->textWidth());
            wrapped_.append(text->defaultTextOption().wrapMode() != QTextOption::NoWrap);
        });
    }

private:
    QQuickTextDocument *document_ = nullptr;
    QList<qreal> textWidths_;
    QList<bool> wrapped_;
};

// Whether an item builds the scene for only the part of it in view (import TVKMarkdownTest).
class ItemFlags : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE bool observesViewport(QQuickItem *item) const {
        return item && item->flags().testFlag(QQuickItem::ItemObservesViewport);
    }
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        markdown_.applicationAvailable([this](const QUrl &url) {
            recorder_.opened.append(url.toString());
            emit recorder_.openedChanged();
        });
        qmlRegisterSingletonInstance("TVKMarkdownTest", 1, 0, "LinkRecorder", &recorder_);
        qmlRegisterType<DocumentWrites>("TVKMarkdownTest", 1, 0, "DocumentWrites");
        qmlRegisterSingletonInstance("TVKMarkdownTest", 1, 0, "ItemFlags", &itemFlags_);
    }
    void qmlEngineAvailable(QQmlEngine *engine) { markdown_.qmlEngineAvailable(engine); }
    void cleanupTestCase() { markdown_.cleanupTestCase(); }

private:
    LinkRecorder recorder_;
    ItemFlags itemFlags_;
    TestSupport::MarkdownQuickSetup markdown_;
};

QUICK_TEST_MAIN_WITH_SETUP(TVKMarkdownQuickTest, Setup)
#include "QuickTestMain.moc"
