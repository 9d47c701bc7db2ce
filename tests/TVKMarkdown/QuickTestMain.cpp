// The runner of the Markdown views' QML tests (ui/tst_*.qml): the module imported as the app imports
// it, the Basic style, offscreen.
#include "Support/TestMain.h"
#include "TVKMarkdown/Views/LinkPolicy.h"
#include "TVKMarkdown/Views/MarkdownCodeFeeder.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(TVKMarkdownPlugin)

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

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        TestSupport::prepareApplication();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        highlighter_ = std::make_unique<TVKMarkdown::DefaultCodeHighlighter>();
        TVKMarkdown::setCodeViewHighlighter(highlighter_.get());
        TVKMarkdown::LinkPolicy::shared().setOpener([this](const QUrl &url) {
            recorder_.opened.append(url.toString());
            emit recorder_.openedChanged();
        });
        qmlRegisterSingletonInstance("TVKMarkdownTest", 1, 0, "LinkRecorder", &recorder_);
    }
    // The module's qmldir lies at the root of the resources, which 6.4 does not search by itself.
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }
    // The highlighter's engine ends with the tests, its last answers delivered first.
    void cleanupTestCase() {
        TestSupport::drainEvents();
        TVKMarkdown::setCodeViewHighlighter(nullptr);
        highlighter_.reset();
    }

private:
    LinkRecorder recorder_;
    std::unique_ptr<TVKMarkdown::DefaultCodeHighlighter> highlighter_;
};

QUICK_TEST_MAIN_WITH_SETUP(TVKMarkdownQuickTest, Setup)
#include "QuickTestMain.moc"
