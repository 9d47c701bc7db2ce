// The logged-in app end to end, offscreen: the app's QML engine in the test process against an
// in-process emulator, the items found by their object names and driven by mouse and key events
// only. First launch, login, the disclosures, the composer on the keyboard, a chat streamed, regenerated and
// stopped, rename, new chat and deletion from the menu; a restart that lists the history, the
// new-conversation link handed over by a second process of the app, a chat opened from the history drawer,
// and sign-out. A new chat on the model that takes plug-ins, from its segment through the store to the
// request that carries the chosen plug-in. Also starts of the app's own executable whose app data
// folder cannot be used.
#include "EmulatorApp.h"
#include "Platform/Launch/OpenUrlHandler.h"
#include "Styleguide/Keyboard.h"
#include "Support/TestMain.h"
#include "TVKMarkdown/CodeHighlighter.h"
#include "Tarvik/FileConversationCache.h"
#include "Vantrel/LoginPresenters.h"
#include "Vantrel/SharedServices.h"
#include "Vantrel/UI/MessageRows/RemoteIconView.h"

#include <algorithm>
#include <optional>

#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

using MainTesting::App;
using MainTesting::waitMs;

namespace {

// The emulator's stored conversation whose title is title, or an empty object.
QJsonObject stored(const Emulator::Server &server, const QString &title) {
    for (const QJsonValue &value : server.state().value("conversations").toArray()) {
        if (value.toObject().value("title").toString() == title)
            return value.toObject();
    }
    return {};
}

QStringList jsonFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
}

// Exit status of a start whose file-access overrides could not be dropped.
constexpr int overridesKept = 77;

// The app's executable on the emulator in a profile of its own, with the app data folder made
// unusable in the given way: "link" (to a folder elsewhere), "file" or "locked" (mode 000). Root opens
// any folder whatever its mode, so for "locked" the start gives up root's two file-access overrides
// before the app runs.
struct BrokenProfileStart {
    QTemporaryDir profile;
    QString appData = profile.filePath(QStringLiteral("data/Tarvik/Vantrel"));
    QString elsewhere = profile.filePath(QStringLiteral("elsewhere"));
    QProcess app;

    BrokenProfileStart(const Emulator::Server &server, const QString &kind) {
        for (const QString &folder : {QStringLiteral("data/Tarvik"), QStringLiteral("elsewhere"),
                                      QStringLiteral("home"), QStringLiteral("runtime")})
            QDir().mkpath(profile.filePath(folder));
        QFile::setPermissions(profile.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (kind == QLatin1String("link")) {
            QFile::link(elsewhere, appData);
        } else if (kind == QLatin1String("file")) {
            QFile file(appData);
            file.open(QIODevice::WriteOnly);
            file.write("not a folder");
        } else {
            QDir().mkpath(appData);
            QFile::setPermissions(appData, QFileDevice::Permissions());
            if (::geteuid() == 0) {
                app.setChildProcessModifier([] {
                    if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE) != 0 ||
                        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH) != 0)
                        ::_exit(overridesKept);
                });
            }
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), profile.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), profile.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString origin = server.deployment().origin.toString();
        environment.insert(QStringLiteral("VANTREL_BACKEND_ORIGIN"), origin);
        environment.insert(QStringLiteral("VANTREL_IDENTITY_ORIGIN"), origin);
        for (const char *endpoint : {"LOGS", "RUM", "CRASH", "ANALYTICS"})
            environment.insert(QStringLiteral("VANTREL_%1_ENDPOINT").arg(QLatin1String(endpoint)), QString());
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(VANTREL_EXECUTABLE),
                  {QStringLiteral("--exit-on-screen"), QStringLiteral("loggedOut")});
    }
    ~BrokenProfileStart() {
        // Given back, so that the temporary folder can be removed.
        QFile::setPermissions(appData,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

const QString weatherPlugin = QStringLiteral("plugin-0c1b8a4e-1d2f-4a5b-9c3d-7e6f5a4b3c21");

const QString tripReply = QStringLiteral("Here:\n\n```python\nx = 1\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |");

} // namespace

class MainScreenEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    // The highlighter's engine lives for the process, as in the app, which ends it before it exits.
    void cleanupTestCase() { TVKMarkdown::endSharedCodeHighlighter(); }

    // The app data folder (settings, conversation cache, crash reports) replaced by a link, a file or
    // a folder nobody may open: the app starts and shows its first screen all the same, says on
    // standard error which folder is wrong and why, and reads, writes and makes nothing there.
    void startsWhenTheAppDataFolderCannotBeUsed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a link") << "link"
                                << "not a folder of the app (a file or a link stands there)";
        QTest::newRow("a file") << "file"
                                << "not a folder of the app (a file or a link stands there)";
        QTest::newRow("mode 000") << "locked"
                                  << "Permission denied";
    }
    void startsWhenTheAppDataFolderCannotBeUsed() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        Emulator::Server server;
        BrokenProfileStart start(server, kind);
        QVERIFY(start.app.waitForFinished(120'000));
        const QString out = QString::fromUtf8(start.app.readAllStandardOutput());
        const QString err = QString::fromUtf8(start.app.readAllStandardError());
        if (start.app.exitCode() == overridesKept)
            QSKIP("running as root without the right to give up its file-access overrides, which open a "
                  "folder of mode 000");
        QVERIFY2(start.app.exitStatus() == QProcess::NormalExit && start.app.exitCode() == 0,
                 qPrintable(err));
        QVERIFY2(out.contains(QStringLiteral("Vantrel: loggedOut")), qPrintable(out));
        const QString told =
            QStringLiteral("vantrel: cannot use the app data folder, %1: %2.").arg(start.appData, why);
        QVERIFY2(err.contains(told), qPrintable(err));
        QVERIFY(QDir(start.elsewhere).isEmpty());
        if (kind == QLatin1String("file")) {
            QFile file(start.appData);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("not a folder"));
        } else if (kind == QLatin1String("locked")) {
            QCOMPARE(QFileInfo(start.appData).permissions() &
                         ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                     QFileDevice::Permissions());
            QFile::setPermissions(start.appData,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QVERIFY(QDir(start.appData).isEmpty());
        }
    }

    // A new user reaches plug-ins from the default catalog: the segment of the model that takes them,
    // the Plugins button it brings, the store from the empty selection, an install whose logo shows
    // and which marks the plug-in for the chat, and a chat whose request carries it.
    void choosesTheModelThatTakesPlugins() {
        Emulator::Server server;
        App app(server, std::make_shared<Platform::InMemorySecureStore>(), true);
        QVERIFY(app.window);
        app.settings()->setFirstLaunch(false);
        app.settings()->setSeenDisclosures(true);
        QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("logIn")), waitMs);
        app.click(QStringLiteral("logIn"));
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("composerField")), waitMs);

        // The third segment; the default model's segment shows no Plugins button.
        const auto segment = [&app](const QString &name) -> QQuickItem * {
            for (QQuickItem *candidate : app.items(QStringLiteral("segment"))) {
                QVariant category = candidate->property("modelData");
                if (category.canConvert<QJSValue>())
                    category = category.value<QJSValue>().toVariant();
                if (category.toMap().value(QStringLiteral("name")) == name)
                    return candidate;
            }
            return nullptr;
        };
        // The close button of a sheet's own header (a sheet over it has one too, found later).
        const auto closeSheet = [&app](const QString &popup) {
            QList<QQuickItem *> found;
            App::collect(
                app.window->findChild<QObject *>(popup)->property("contentItem").value<QQuickItem *>(),
                QStringLiteral("closeButton"), found);
            QVERIFY(!found.isEmpty());
            app.click(found.first());
        };
        QTRY_VERIFY_WITH_TIMEOUT(App::ready(segment(QStringLiteral("Toolbox"))), waitMs);
        QCOMPARE(app.items(QStringLiteral("segment")).size(), 3);
        QVERIFY(!app.visible(QStringLiteral("pluginsButton")));
        app.click(segment(QStringLiteral("Toolbox")));
        QTRY_COMPARE_WITH_TIMEOUT(app.context()->currentCoordinator()->modelState().slug(),
                                  QStringLiteral("qrm-4-plugins"), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("pluginsButton")), waitMs);
        app.picture(QStringLiteral("e2e-plugins-segment"));

        // Nothing installed yet: the selection leads to the store.
        app.click(QStringLiteral("pluginsButton"));
        QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("primaryStateButton")), waitMs);
        app.click(QStringLiteral("primaryStateButton"));
        const QString row = QStringLiteral("storeRow_") + weatherPlugin;
        QTRY_VERIFY_WITH_TIMEOUT(App::ready(app.item(row)), waitMs);
        const auto inRow = [&app, &row](const QString &name) {
            QList<QQuickItem *> found;
            App::collect(app.item(row), name, found);
            return found.isEmpty() ? nullptr : found.first();
        };
        app.click(inRow(QStringLiteral("installButton")));
        QTRY_VERIFY_WITH_TIMEOUT(inRow(QStringLiteral("uninstallLabel"))->isVisible(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(inRow(QStringLiteral("logo"))->property("status").toInt(),
                                  int(Vantrel::RemoteIconView::Status::Loaded), waitMs);
        app.picture(QStringLiteral("e2e-plugins-store"));

        // Back in the selection, the plug-in just installed is marked for this chat.
        closeSheet(QStringLiteral("storePopup"));
        const QString choice = QStringLiteral("row_") + weatherPlugin;
        QTRY_VERIFY_WITH_TIMEOUT(App::ready(app.item(choice)), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.item(choice)->property("selected").toBool(), waitMs);
        app.picture(QStringLiteral("e2e-plugins-selected"));
        closeSheet(QStringLiteral("pluginsSheet"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.opened(QStringLiteral("pluginsSheet")), waitMs);

        server.clearRequests();
        app.send(QStringLiteral("Weather in Oslo?"));
        QTRY_VERIFY_WITH_TIMEOUT(app.messages().size() == 2 && app.messages().at(1).isComplete, waitMs);
        // The emulator records a request once it has served it.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests(QStringLiteral("stream")).size(), 1, waitMs);
        const auto sent = server.requests(QStringLiteral("stream"));
        const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
        QCOMPARE(body.value(QStringLiteral("model")).toString(), QStringLiteral("qrm-4-plugins"));
        QCOMPARE(body.value(QStringLiteral("plugin_ids")).toArray(), QJsonArray{weatherPlugin});

        // The chat stays out of the cache the next test's restart reads (the home folder is shared).
        app.engine.reset();
        QVERIFY(QDir(Tarvik::FileConversationCache::defaultDirectory()).removeRecursively());
    }

    void chatsFromFirstLaunchToSignOut() {
        // The emulator keeps its accounts and conversations in a state file, and its claims do not
        // follow its port, as the run script starts it; it restarts with the app.
        QTemporaryDir emulatorFolder;
        Emulator::Options emulatorOptions;
        emulatorOptions.statePath = emulatorFolder.filePath(QStringLiteral("state.json"));
        emulatorOptions.audience = QStringLiteral("http://127.0.0.1:47110/v1");
        emulatorOptions.claimNamespace = QStringLiteral("http://127.0.0.1:47110/auth");
        std::optional<Emulator::Server> emulator(std::in_place, emulatorOptions);
        auto keychain = std::make_shared<Platform::InMemorySecureStore>();
        QString first;
        {
            Emulator::Server &server = *emulator;
            App app(server, keychain, true);
            QVERIFY(app.window);
            app.settings()->setFirstLaunch(false);
            QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("logIn")), waitMs);
            app.click(QStringLiteral("logIn"));

            // The disclosures cover the first main screen; Continue marks them seen.
            QTRY_VERIFY_WITH_TIMEOUT(app.opened(QStringLiteral("disclosures")), waitMs);
            QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("continueButton")), waitMs);
            app.click(QStringLiteral("continueButton"));
            QTRY_VERIFY_WITH_TIMEOUT(!app.opened(QStringLiteral("disclosures")), waitMs);
            QVERIFY(app.settings()->seenDisclosures());
            QVERIFY(app.context()->isNewThread());
            QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("composerField")), waitMs);
            // The product's name is typed over the new chat once the health check's progress has
            // faded out.
            QTRY_VERIFY_WITH_TIMEOUT(!app.item(QStringLiteral("healthCheck"))->property("active").toBool(),
                                     waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(app.item(QStringLiteral("logo"))->opacity(), 1.0, waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(app.item(QStringLiteral("logo"))->property("text").toString(),
                                      QStringLiteral("Vantrel"), waitMs);
            app.picture(QStringLiteral("e2e-new-chat"));

            // The composer rides on the keyboard of the focused field, and moves its voice button and
            // placeholder over to the left for a keyboard that writes right to left.
            app.click(QStringLiteral("composerField"));
            QQuickItem *field = app.item(QStringLiteral("composerField"));
            const auto fieldTop = [field] { return field->mapToScene(QPointF()).y(); };
            const qreal resting = fieldTop();
            const auto keyboard = app.shell->container().resolve(Vantrel::keyboardSourceKey);
            const QRectF keys(0, app.window->height() - 300, app.window->width(), 300);
            keyboard->send({true, {{"frameEnd", keys}, {"animationDuration", 0.0}}});
            QTRY_COMPARE_WITH_TIMEOUT(fieldTop(), resting - 300, waitMs);
            const auto placeholderAlignment = [&app] {
                return app.item(QStringLiteral("composerPlaceholder"))
                    ->property("horizontalAlignment")
                    .toInt();
            };
            app.inputModes->switchTo(QLocale(QLocale::Arabic));
            QTRY_COMPARE_WITH_TIMEOUT(placeholderAlignment(), int(Qt::AlignRight), waitMs);
            app.inputModes->switchTo(QLocale(QLocale::English));
            QTRY_COMPARE_WITH_TIMEOUT(placeholderAlignment(), int(Qt::AlignLeft), waitMs);
            keyboard->send({false, {{"animationDuration", 0.0}}});
            QTRY_COMPARE_WITH_TIMEOUT(fieldTop(), resting, waitMs);

            // A prompt sent with Return; the reply streams into the list with its code block and
            // its table.
            server.queueReply(tripReply);
            app.send(QStringLiteral("Plan a trip"));
            QTRY_COMPARE_WITH_TIMEOUT(app.rows(), 2, waitMs);
            QTRY_VERIFY_WITH_TIMEOUT(app.messages().size() == 2 && app.messages().at(1).isComplete, waitMs);
            QCOMPARE(app.messages().at(0).text(), QStringLiteral("Plan a trip"));
            QTRY_VERIFY_WITH_TIMEOUT(app.drawnTypes().contains(QStringLiteral("MarkdownCodeItem")) &&
                                         app.drawnTypes().contains(QStringLiteral("MarkdownTableItem")),
                                     waitMs);
            QVERIFY(!app.context()->isNewThread());
            // The prompt's row shows the user's picture, from the emulator's own image host.
            QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(server.requests(QStringLiteral("image")),
                                                         [](const Emulator::HttpRequest &request) {
                                                             return request.path == u"/images/avatar.png";
                                                         }),
                                     waitMs);
            app.picture(QStringLiteral("e2e-reply"));

            // Regenerate from the reply's menu gives the prompt a second branch, shown in place.
            server.queueReply(QStringLiteral("Another plan."));
            QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("sendButton")), waitMs);
            // The reply as the list shows it: its id may still change as the stream ends.
            QTRY_VERIFY_WITH_TIMEOUT(
                app.openMenu(app.messages().at(1).id, QStringLiteral("Regenerate Response")), waitMs);
            const QString reply = app.messages().at(1).id;
            app.click(app.menuEntry(QStringLiteral("Regenerate Response")));
            QTRY_VERIFY_WITH_TIMEOUT(app.messages().size() == 2 && app.messages().at(1).id != reply &&
                                         app.messages().at(1).text() == QStringLiteral("Another plan."),
                                     waitMs);
            const auto tree = app.context()->currentCoordinator()->conversation().tree();
            QVERIFY(tree->first([](const Tarvik::TreeNode &node) { return node.children().size() == 2; }));
            QCOMPARE(app.rows(), 2);
            app.picture(QStringLiteral("e2e-regenerated"));

            // Stop keeps the part of the reply that arrived.
            server.updateKnobs([](Emulator::Knobs &knobs) { knobs.stream.paceMs = 300; });
            server.queueReply(QStringLiteral("word ").repeated(60));
            app.send(QStringLiteral("Go on"));
            QTRY_VERIFY_WITH_TIMEOUT(
                app.messages().size() == 4 && app.messages().at(3).text().startsWith("word"), waitMs);
            QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("stopGenerating")), waitMs);
            app.picture(QStringLiteral("e2e-streaming"));
            app.click(QStringLiteral("stopGenerating"));
            QTRY_VERIFY_WITH_TIMEOUT(!app.visible(QStringLiteral("stopGenerating")), waitMs);
            app.picture(QStringLiteral("e2e-stopped"));
            const QString partial = app.messages().at(3).text();
            // The emulator paces the reply in real time and nothing says it stopped sending: a real
            // while of more than two paces shows that nothing more arrives.
            QTest::qWait(700);
            QCOMPARE(app.messages().at(3).text(), partial);
            QVERIFY(partial.size() < QStringLiteral("word ").repeated(60).trimmed().size());
            server.updateKnobs([](Emulator::Knobs &knobs) { knobs.stream.paceMs = 0; });
            first = app.conversationId();

            // Rename from the menu, prefilled with the title; the emulator stores the new one.
            QTRY_VERIFY_WITH_TIMEOUT(app.listed(first), waitMs);
            app.choose(QStringLiteral("renameItem"));
            QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("alertField")), waitMs);
            app.click(QStringLiteral("alertField"));
            QTest::keyClick(app.window, Qt::Key_A, Qt::ControlModifier);
            app.type(QStringLiteral("Trip"));
            QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("alertButton_OK")), waitMs);
            app.click(QStringLiteral("alertButton_OK"));
            QTRY_VERIFY_WITH_TIMEOUT(!stored(server, QStringLiteral("Trip")).isEmpty(), waitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!app.opened(QStringLiteral("renameAlert")), waitMs);

            // New chat from the menu; that chat is deleted after its confirmation and another new
            // one starts.
            app.choose(QStringLiteral("newChatItem"));
            QTRY_VERIFY_WITH_TIMEOUT(app.conversationId() != first, waitMs);
            QVERIFY(app.context()->isNewThread());
            QTRY_COMPARE_WITH_TIMEOUT(app.rows(), 0, waitMs);
            app.send(QStringLiteral("Second"));
            QTRY_VERIFY_WITH_TIMEOUT(app.messages().size() == 2 && app.messages().at(1).isComplete, waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(app.rows(), 2, waitMs);
            const QString second = app.conversationId();
            QTRY_VERIFY_WITH_TIMEOUT(app.listed(second), waitMs);
            app.choose(QStringLiteral("deleteItem"));
            QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("alertButton_Delete")), waitMs);
            app.click(QStringLiteral("alertButton_Delete"));
            QTRY_VERIFY_WITH_TIMEOUT(app.conversationId() != second, waitMs);
            QVERIFY(app.context()->isNewThread());
            QTRY_COMPARE_WITH_TIMEOUT(app.rows(), 0, waitMs);
        }

        // A restart of both with history on resumes signed in and lists the kept chat, from the
        // device and then the backend; the kept tokens pass as before.
        emulatorOptions.port = emulator->port();
        emulator.reset();
        emulator.emplace(emulatorOptions);
        QVERIFY2(emulator->isListening(), qPrintable(emulator->errorString()));
        Emulator::Server &server = *emulator;
        App app(server, keychain, false);
        QVERIFY(app.window);
        QTRY_VERIFY_WITH_TIMEOUT(app.visible(QStringLiteral("menuButton")), waitMs);
        QVERIFY(!app.opened(QStringLiteral("disclosures")));
        const auto repository = app.shell->container().resolve(Tarvik::conversationRepositoryKey);
        QTRY_VERIFY_WITH_TIMEOUT(repository->hasLoadedFromCache().get(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(repository->conversations().get().size(), 1, waitMs);
        QCOMPARE(repository->conversations().get().first().id, first);

        // The new-conversation link, handed over by a second start of the app, starts a new chat.
        // The current chat is new and empty, so one with a message comes first.
        app.send(QStringLiteral("Third"));
        QTRY_VERIFY_WITH_TIMEOUT(app.messages().size() == 2 && app.messages().at(1).isComplete, waitMs);
        const QString before = app.conversationId();
        QTemporaryDir runtime;
        Platform::OpenUrlHandler::Options handlerOptions;
        handlerOptions.runtimeDirectory = runtime.path();
        Platform::OpenUrlHandler handler(handlerOptions);
        QCOMPARE(handler.start({}), Platform::OpenUrlHandler::Role::primary);
        const Platform::Subscription links =
            handler.urls().subscribe(app.window, [&app](const QUrl &url) { app.shell->openUrl(url); });
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(VANTREL_EXECUTABLE), {QStringLiteral("vantrel://new-conversation")});
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, waitMs);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(app.conversationId() != before, waitMs);
        QVERIFY(app.context()->isNewThread());

        // The history drawer lists the kept chat; a tap on its row opens it and closes the drawer.
        app.choose(QStringLiteral("historyItem"));
        QTRY_VERIFY_WITH_TIMEOUT(app.ready(app.historyRow(first)), waitMs);
        app.click(app.historyRow(first));
        QTRY_COMPARE_WITH_TIMEOUT(app.conversationId(), first, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!app.opened(QStringLiteral("history")), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(app.rows() >= 2, waitMs);

        // Sign-out from the settings sheet returns to the login screen with an empty cache.
        const QString cache = Tarvik::FileConversationCache::defaultDirectory();
        QVERIFY(!jsonFiles(cache).isEmpty());
        app.choose(QStringLiteral("settingsItem"));
        QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("settingsList")), waitMs);
        // The row ends the list: scrolled into view as a user would.
        QQuickItem *list = app.item(QStringLiteral("settingsList"));
        const auto scrolledToEnd = [&] {
            list->setProperty("contentY",
                              std::max(0.0, list->property("contentHeight").toReal() - list->height()));
            return app.ready(QStringLiteral("signOutRow"));
        };
        QTRY_VERIFY_WITH_TIMEOUT(scrolledToEnd(), waitMs);
        app.click(QStringLiteral("signOutRow"));
        QTRY_VERIFY_WITH_TIMEOUT(app.ready(QStringLiteral("logIn")), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(jsonFiles(cache).isEmpty(), waitMs);
    }
};

VANTREL_GUI_TEST_CLASS(MainScreenEmulatorTest)
#include "MainScreenEmulatorTest.moc"
