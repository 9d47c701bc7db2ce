// The runner of the Markdown views' QML tests (ui/tst_*.qml): the module imported as the app imports
// it, the Basic style, offscreen.
#include "Support/MarkdownQuickSetup.h"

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

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        markdown_.applicationAvailable([this](const QUrl &url) {
            recorder_.opened.append(url.toString());
            emit recorder_.openedChanged();
        });
        qmlRegisterSingletonInstance("TVKMarkdownTest", 1, 0, "LinkRecorder", &recorder_);
    }
    void qmlEngineAvailable(QQmlEngine *engine) { markdown_.qmlEngineAvailable(engine); }
    void cleanupTestCase() { markdown_.cleanupTestCase(); }

private:
    LinkRecorder recorder_;
    TestSupport::MarkdownQuickSetup markdown_;
};

QUICK_TEST_MAIN_WITH_SETUP(TVKMarkdownQuickTest, Setup)
#include "QuickTestMain.moc"
