// The ask command end to end against the emulator: the app's services signed in, in this process,
// behind their launch socket, and the app's own executable as the second process that asks them from
// a terminal; the executable without a running app; the socket's rules for requests; the desktop
// entries.
#include "Auth/Auth.h"
#include "Emulator/Server.h"
#include "Platform/Device/FakeDevice.h"
#include "Platform/Launch/OpenUrlHandler.h"
#include "Platform/Storage/InMemorySecureStore.h"
#include "Support/Await.h"
#include "Support/EmulatorAppOptions.h"
#include "Support/TestMain.h"
#include "Vantrel/AppShell.h"
#include "Vantrel/ConversationContext.h"
#include "VantrelApp/Intents/AskChannelServer.h"
#include "VantrelApp/Intents/AskProcess.h"
#include "VantrelApp/Intents/AskProtocol.h"

#include <QFileInfo>
#include <QLocalSocket>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

using AskTest::Ask;
using AskTest::waitMs;

// The app's services on the emulator, signed in, listening on a launch socket in a runtime folder
// of their own; peerAllowed stands in for the peer's user check, limits bound the ask channels.
struct RunningApp {
    Emulator::Server &server;
    QTemporaryDir folder;
    QTemporaryDir runtime;
    std::unique_ptr<Vantrel::AppShell> shell;
    std::unique_ptr<Platform::OpenUrlHandler> handler;
    std::unique_ptr<VantrelApp::AskChannelServer> asks;

    // Channels handed to the ask server so far.
    int handedOver = 0;
    Platform::Subscription counting;

    explicit RunningApp(Emulator::Server &server, std::function<bool(qintptr)> peerAllowed = {},
                        VantrelApp::AskChannelLimits limits = {})
        : server(server) {
        Vantrel::AppServicesOptions options = TestSupport::emulatorAppOptions(server.deployment());
        options.authKeychain = std::make_shared<Platform::InMemorySecureStore>();
        options.standardSuite =
            std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), folder.path());
        options.networkPathMonitor = std::make_shared<Platform::Device::FakeNetworkPathMonitor>();
        options.powerSource = std::make_shared<Platform::Device::FakePowerSource>();
        options.inputModes = std::make_shared<Platform::Device::FakeInputModeSource>();
        options.legacyAuthKeychain = std::make_shared<Platform::InMemorySecureStore>();
        shell = std::make_unique<Vantrel::AppShell>(std::move(options));
        Platform::OpenUrlHandler::Options handlerOptions;
        handlerOptions.runtimeDirectory = runtime.path();
        handlerOptions.peerAllowed = std::move(peerAllowed);
        handler = std::make_unique<Platform::OpenUrlHandler>(handlerOptions);
        asks = std::make_unique<VantrelApp::AskChannelServer>(shell->container(), limits);
    }
    ~RunningApp() {
        asks.reset();
        handler.reset();
        shell.reset();
        TestSupport::drainEvents();
    }

    bool listen() {
        if (handler->start({}) != Platform::OpenUrlHandler::Role::primary)
            return false;
        asks->follow(handler->requests());
        // After the server's: a channel counted here is served already.
        counting = handler->requests().subscribe(handler.get(), [this](const auto &) { ++handedOver; });
        return true;
    }
    void signIn() {
        TestSupport::awaitTask(shell->container().resolve(Auth::authKey)->login(Auth::LoginConnection::all));
    }
    std::shared_ptr<Vantrel::ConversationContext> context() {
        return shell->container().resolve(Vantrel::conversationContextKey);
    }
};

// A start of the test's own on the launch socket: it sends what it is given and reads the app's
// messages, one line each here.
struct Peer {
    QLocalSocket socket;

    // Sends bytes and waits until the app has handed the channel they open to its ask server.
    bool open(RunningApp &app, const QByteArray &bytes) {
        const int before = app.handedOver;
        socket.connectToServer(app.handler->socketPath());
        if (!socket.waitForConnected(waitMs))
            return false;
        socket.write(bytes);
        return TestSupport::runUntil([&] { return app.handedOver > before; }, waitMs);
    }
    // The app's next message; nothing when it hung up first.
    std::optional<VantrelApp::AskReply> next() {
        TestSupport::runUntil(
            [&] { return socket.canReadLine() || socket.state() == QLocalSocket::UnconnectedState; }, waitMs);
        if (!socket.canReadLine())
            return std::nullopt;
        return VantrelApp::decodeReply(socket.readLine().chopped(1));
    }
    bool isRefused() const { return socket.canReadLine(); }
    bool hungUp() {
        return TestSupport::runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                                     waitMs);
    }
};

// The lines of a request of more than size bytes but its last one, which never comes.
QByteArray unfinishedRequest(qsizetype size) {
    const QByteArray lines = Platform::LaunchMessages::frame("{\"ask\": " + QByteArray(size, ' ') + '}');
    return lines.left(lines.lastIndexOf("\\\n") + 2);
}

// A request for an ask whose prompt the app asks for, on a channel then left waiting on the person's
// answer.
bool openWaitingOnAnAnswer(Peer &peer, RunningApp &app) {
    if (!peer.open(app, VantrelApp::encodeRequest(VantrelApp::AskRequest{}) + '\n') ||
        peer.next() != VantrelApp::AskReply(VantrelApp::AskAccepted{}))
        return false;
    const std::optional<VantrelApp::AskReply> question = peer.next();
    return question && std::holds_alternative<VantrelApp::AskQuestion>(*question);
}

// The value of a result; nothing for any other reply.
QString valueOf(const std::optional<VantrelApp::AskReply> &reply) {
    const auto *result = reply ? std::get_if<Platform::Intents::IntentResult>(&*reply) : nullptr;
    return result ? result->value : QString();
}

QString promptsOf(const Tarvik::MessageList &messages) {
    QStringList texts;
    for (const Tarvik::Message &message : messages)
        texts << message.text();
    return texts.join(u'|');
}

} // namespace

class AskEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    // Handed to the running app: the reply on standard output, the chat the app's current one.
    void asksTheRunningApp() {
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        app.signIn();
        QTemporaryDir profile;
        server.queueReply(QStringLiteral("Hello from the app."));
        Ask ask(server, app.runtime.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {},
                profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QCOMPARE(ask.process.exitCode(), 0);
        QCOMPARE(ask.out, QStringLiteral("Hello from the app.\n"));
        QCOMPARE(promptsOf(app.context()->currentCoordinator()->messages()),
                 QStringLiteral("hi|Hello from the app."));
    }

    // Two turns from standard input, then a blank line; the replies are questions on standard error.
    void continuousTurnsFromStandardInput() {
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        app.signIn();
        QTemporaryDir profile;
        for (const char *reply : {"One.", "Two.", "Three \x1b[31mred\x1b[0m."})
            server.queueReply(QString::fromLatin1(reply));
        Ask ask(server, app.runtime.path(),
                {QStringLiteral("--ask"), QStringLiteral("first"), QStringLiteral("--continuous")},
                "second\n  third  \n\n", profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QCOMPARE(ask.process.exitCode(), 0);
        // The reply's escape characters are dropped.
        QCOMPARE(ask.out, QStringLiteral("Three [31mred[0m.\n"));
        QVERIFY2(ask.err.contains(QStringLiteral("One.\n> ")) && ask.err.contains(QStringLiteral("Two.\n> ")),
                 qPrintable(ask.err));
        QVERIFY(ask.err.contains(QStringLiteral("You can continue this chat from the app.")));
        QCOMPARE(promptsOf(app.context()->currentCoordinator()->messages()),
                 QStringLiteral("first|One.|second|Two.|  third  |Three \x1b[31mred\x1b[0m."));
    }

    // Replies of any length reach the terminal whole, as the result and as a continuous run's question.
    void longRepliesReachTheTerminal_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("continuous");
        const auto repeated = [](const QString &text, qsizetype length) {
            return text.repeated(length / text.size() + 1).left(length);
        };
        const QString latin = repeated(QStringLiteral("Lighthouses guide ships past the rocks. "), 100'000);
        const QString cjk = repeated(QStringLiteral("灯塔为船只指引方向。"), 100'000);
        QTest::newRow("100,000 characters") << latin << false;
        QTest::newRow("100,000 CJK characters") << cjk << false;
        QTest::newRow("the question of a continuous run") << cjk << true;
    }
    void longRepliesReachTheTerminal() {
        QFETCH(QString, reply);
        QFETCH(bool, continuous);
        Emulator::Server server;
        // Few events, each carrying the reply so far.
        server.updateKnobs([](Emulator::Knobs &knobs) { knobs.stream.chunkChars = 25'000; });
        RunningApp app(server);
        QVERIFY(app.listen());
        app.signIn();
        QTemporaryDir profile;
        server.queueReply(reply);
        QStringList arguments{QStringLiteral("--ask"), QStringLiteral("hi")};
        if (continuous)
            arguments << QStringLiteral("--continuous");
        Ask ask(server, app.runtime.path(), arguments, "\n", profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err.left(1000)));
        QVERIFY2(ask.process.exitCode() == 0, qPrintable(ask.err.left(1000)));
        QVERIFY(ask.out == reply + u'\n');
        QCOMPARE(ask.err.contains(reply), continuous);
    }

    // Inputs longer than a line of the socket are carried too, so what the app says is true.
    void longArgumentsAreCarried_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("a prompt of 70,000 characters")
            << QStringList{QStringLiteral("--ask"), QString(70'000, u'p')} << 0
            << QStringLiteral("Answered.\n") << QString();
        QTest::newRow("a model of 100 KB")
            << QStringList{QStringLiteral("--ask"), QStringLiteral("hi"), QStringLiteral("--new-chat"),
                           QStringLiteral("--model"), QString(100'000, u'm')}
            << 1 << QString()
            << QStringLiteral("Can't determine the right Vantrel model to use. Please try again.");
    }
    void longArgumentsAreCarried() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        app.signIn();
        QTemporaryDir profile;
        server.queueReply(QStringLiteral("Answered."));
        Ask ask(server, app.runtime.path(), arguments, {}, profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QCOMPARE(ask.process.exitCode(), exitCode);
        QCOMPARE(ask.out, out);
        QVERIFY2(ask.err.contains(err), qPrintable(ask.err));
    }

    // An input without line breaks is read only up to the limit of a line, then refused with the
    // reason: whatever more is offered stays unread.
    void anInputWithoutLineBreaksIsRefused() {
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        QTemporaryDir profile;
        Ask ask(server, app.runtime.path(), {QStringLiteral("--ask")}, {}, profile.path(), false);
        const QByteArray block(64 * 1024, 'x');
        qint64 offered = 0;
        QVERIFY(TestSupport::runUntil(
            [&] {
                if (ask.process.state() == QProcess::NotRunning)
                    return true;
                // Up to 300 MB, a block at a time as the reader takes them.
                if (ask.process.bytesToWrite() < block.size() && offered < 300 * 1024 * 1024) {
                    ask.process.write(block);
                    offered += block.size();
                }
                return false;
            },
            waitMs));
        QVERIFY(ask.finish());
        QVERIFY2(offered < 4 * 1024 * 1024, QByteArray::number(offered));
        QVERIFY(ask.process.exitCode() != 0);
        QVERIFY2(ask.err.contains(QStringLiteral(
                     "The input line is longer than 1048576 bytes, the most an ask takes: it was not sent.")),
                 qPrintable(ask.err.right(1000)));
    }

    // The terminal closing or Ctrl-C ends the command during a reply; the app stops the reply as its
    // stop button does, keeping what has arrived.
    void aStartGoingAwayStopsTheReply_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("hang-up") << SIGHUP;
        QTest::newRow("Ctrl-C") << SIGINT;
    }
    void aStartGoingAwayStopsTheReply() {
        QFETCH(int, signal);
        Emulator::Server server;
        server.updateKnobs([](Emulator::Knobs &knobs) {
            knobs.stream.chunkChars = 8;
            knobs.stream.paceMs = 50;
        });
        RunningApp app(server);
        QVERIFY(app.listen());
        app.signIn();
        QTemporaryDir profile;
        // About 20 seconds of reply.
        const QString reply = QStringLiteral("A slow reply. ").repeated(240);
        server.queueReply(reply);
        Ask ask(server, app.runtime.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {},
                profile.path());
        const auto coordinator = app.context()->currentCoordinator();
        QVERIFY(TestSupport::runUntil(
            [&] {
                const Tarvik::MessageList messages = coordinator->messages();
                return !messages.isEmpty() && messages.last().text().startsWith(QStringLiteral("A slow"));
            },
            waitMs));
        QCOMPARE(::kill(pid_t(ask.process.processId()), signal), 0);
        ask.finish();
        QCOMPARE(ask.process.state(), QProcess::NotRunning);
        QCOMPARE(ask.process.exitStatus(), QProcess::CrashExit);
        QVERIFY(TestSupport::runUntil([&] { return !coordinator->state().isStreaming(); }, waitMs));
        const QString kept = coordinator->messages().last().text();
        QVERIFY2(kept.size() < reply.size() && reply.startsWith(kept), qPrintable(kept));
    }

    // End of input at a question dismisses the run.
    void endOfInputDismisses() {
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        app.signIn();
        QTemporaryDir profile;
        server.queueReply(QStringLiteral("One."));
        Ask ask(server, app.runtime.path(),
                {QStringLiteral("--ask"), QStringLiteral("first"), QStringLiteral("--continuous")}, {},
                profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QVERIFY(ask.process.exitCode() != 0);
        QCOMPARE(ask.out, QString());
    }

    void signedOutFails() {
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        QTemporaryDir profile;
        Ask ask(server, app.runtime.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {},
                profile.path());
        QVERIFY(ask.finish());
        QVERIFY(ask.process.exitCode() != 0);
        QVERIFY2(
            ask.err.contains(QStringLiteral("You are logged out. Please open the Vantrel app to log in.")),
            qPrintable(ask.err));
        QCOMPARE(ask.out, QString());
    }

    // Without a running app the ask runs in the process itself, without a window or display; its
    // keyring holds no sign-in here.
    void withoutARunningAppSignedOut() {
        Emulator::Server server;
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QTemporaryDir profile;
        Ask ask(server, runtime.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {}, profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QVERIFY(ask.process.exitCode() != 0);
        QVERIFY2(
            ask.err.contains(QStringLiteral("You are logged out. Please open the Vantrel app to log in.")),
            qPrintable(ask.err));
        // It never took the socket's place.
        QVERIFY(!QFileInfo::exists(runtime.filePath(QStringLiteral("vantrel.socket"))));
    }

    void listsTheShortcuts() {
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        app.signIn();
        QTemporaryDir profile;
        Ask ask(server, app.runtime.path(), {QStringLiteral("--list-shortcuts")}, {}, profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QCOMPARE(ask.process.exitCode(), 0);
        for (const char *phrase : {"  Ask Vantrel\n", "  Tell Vantrel\n", "  New conversation with Vantrel\n",
                                   "  Start a new chat with Vantrel using "})
            QVERIFY2(ask.out.contains(QLatin1String(phrase)), qPrintable(ask.out));
    }

    // The help is for a terminal, which may have no display.
    void theHelpNeedsNoDisplay() {
        QProcess help;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        help.setProcessEnvironment(environment);
        help.start(QStringLiteral(VANTREL_EXECUTABLE), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(waitMs));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(help.readAllStandardOutput().contains("--continuous"));
    }

    // The socket is its user's alone; a peer of another user is refused before it is read.
    void onlyItsUserIsServed() {
        Emulator::Server server;
        RunningApp app(server, [](qintptr) { return false; });
        QVERIFY(app.listen());
        const QFileInfo socket(app.handler->socketPath());
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(socket.permissions() & others, QFileDevice::Permissions());
        QTemporaryDir profile;
        Ask ask(server, app.runtime.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {},
                profile.path());
        QVERIFY(ask.finish());
        QVERIFY(ask.process.exitCode() != 0);
        QVERIFY2(ask.err.contains(QStringLiteral("does not take asks")), qPrintable(ask.err));
    }

    // A request that does not fit gets one error line, then the app hangs up.
    void badRequestsAreRefused_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("not JSON") << QByteArrayLiteral("{ask");
        QTest::newRow("a wrong type") << QByteArrayLiteral(R"({"ask": {"prompt": 7}})");
        QTest::newRow("an unknown request") << QByteArrayLiteral(R"({"fly": {}})");
        QTest::newRow("over the limit")
            << Platform::LaunchMessages::frame('{' + QByteArray(Platform::LaunchMessages::maxToInstance, 'a'))
                   .chopped(1);
    }
    void badRequestsAreRefused() {
        QFETCH(QByteArray, line);
        Emulator::Server server;
        RunningApp app(server);
        QVERIFY(app.listen());
        QLocalSocket socket;
        socket.connectToServer(app.handler->socketPath());
        QVERIFY(socket.waitForConnected(waitMs));
        socket.write(line + '\n');
        QVERIFY(TestSupport::runUntil([&] { return socket.canReadLine(); }, waitMs));
        QVERIFY(socket.readLine().startsWith("{\"error\":"));
        QVERIFY(
            TestSupport::runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, waitMs));
    }

    // Channels whose request never ends hold a place and bytes: past the number or the bytes the app
    // refuses one, with the reason, and an ordinary ask still gets its reply.
    void unfinishedRequestsLeaveRoomForAnAsk_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("unreadBytes");
        QTest::addColumn<QByteArray>("unfinished");
        QTest::addColumn<QString>("refusal");
        const VantrelApp::AskChannelLimits limits;
        QTest::newRow("past the number")
            << 2 << qint64(limits.unreadBytes) << QByteArrayLiteral("{\"ask\": \\\n")
            << QStringLiteral(
                   "The running Vantrel has too many asks open at once. Try again when one has ended.");
        // Two hold about 384 KiB, one of them about 192 KiB.
        QTest::newRow("past the bytes")
            << limits.channels << qint64(256 * 1024) << unfinishedRequest(200'000)
            << QStringLiteral(
                   "The asks sent to the running Vantrel are too long all together. Try again when "
                   "one has ended.");
    }
    void unfinishedRequestsLeaveRoomForAnAsk() {
        QFETCH(int, channels);
        QFETCH(qint64, unreadBytes);
        QFETCH(QByteArray, unfinished);
        QFETCH(QString, refusal);
        Emulator::Server server;
        // No time limit within the test's waits.
        RunningApp app(server, {}, {channels, unreadBytes, 10 * waitMs});
        QVERIFY(app.listen());
        app.signIn();
        Peer first;
        Peer second;
        QVERIFY(first.open(app, unfinished));
        QVERIFY(second.open(app, unfinished));
        QTemporaryDir profile;
        server.queueReply(QStringLiteral("Still here."));
        Ask ask(server, app.runtime.path(), {QStringLiteral("--ask"), QStringLiteral("hi")}, {},
                profile.path());
        QVERIFY2(ask.finish(), qPrintable(ask.err));
        QCOMPARE(ask.out, QStringLiteral("Still here.\n"));
        QVERIFY(TestSupport::runUntil([&] { return first.isRefused() || second.isRefused(); }, waitMs));
        // One made room; once it went, the other fits and stays.
        Peer &refused = first.isRefused() ? first : second;
        Peer &kept = first.isRefused() ? second : first;
        QVERIFY(refused.next() == VantrelApp::AskReply(VantrelApp::AskFailure{refusal}));
        QVERIFY(refused.hungUp());
        QVERIFY(!kept.isRefused());
        QCOMPARE(kept.socket.state(), QLocalSocket::ConnectedState);
    }

    // When every open channel runs its ask, one more is refused with the reason, and served once a run
    // has ended.
    void pastTheNumberAnAskWaitsForARunToEnd() {
        Emulator::Server server;
        RunningApp app(server, {}, {1, VantrelApp::AskChannelLimits::defaultUnreadBytes, 10 * waitMs});
        QVERIFY(app.listen());
        app.signIn();
        Peer running;
        QVERIFY(openWaitingOnAnAnswer(running, app));
        QTemporaryDir profile;
        const auto ask = [&] {
            return std::make_unique<Ask>(server, app.runtime.path(),
                                         QStringList{QStringLiteral("--ask"), QStringLiteral("hi")},
                                         QByteArray(), profile.path());
        };
        const auto refused = ask();
        QVERIFY(refused->finish());
        QCOMPARE(refused->process.exitCode(), 1);
        QVERIFY2(
            refused->err.contains(QStringLiteral("vantrel: The running Vantrel has too many asks open at "
                                                 "once. Try again when one has ended.\n")),
            qPrintable(refused->err));
        server.queueReply(QStringLiteral("First."));
        running.socket.write(VantrelApp::encodeAnswer(QStringLiteral("hello")) + '\n');
        QCOMPARE(valueOf(running.next()), QStringLiteral("First."));
        QVERIFY(running.hungUp());
        server.queueReply(QStringLiteral("Second."));
        const auto served = ask();
        QVERIFY2(served->finish(), qPrintable(served->err));
        QCOMPARE(served->out, QStringLiteral("Second.\n"));
    }

    // The time limit ends a request that does not arrive whole, never a run that waits on its person.
    void theTimeLimitEndsOnlyUnfinishedRequests() {
        Emulator::Server server;
        VantrelApp::AskChannelLimits limits;
        limits.requestMs = 200;
        RunningApp app(server, {}, limits);
        QVERIFY(app.listen());
        app.signIn();
        Peer waiting;
        QVERIFY(openWaitingOnAnAnswer(waiting, app));
        // Handed over after the run began: once it is refused, the run has waited longer.
        Peer late;
        QVERIFY(late.open(app, QByteArrayLiteral("{\"ask\": \\\n")));
        QVERIFY(late.next() == VantrelApp::AskReply(VantrelApp::AskFailure{
                                   QStringLiteral("The ask took too long to reach the running Vantrel.")}));
        QVERIFY(late.hungUp());
        server.queueReply(QStringLiteral("Answered late."));
        waiting.socket.write(VantrelApp::encodeAnswer(QStringLiteral("hello")) + '\n');
        QCOMPARE(valueOf(waiting.next()), QStringLiteral("Answered late."));
    }

    void desktopEntriesValidate() {
        for (const char *entry : {"vantrel.desktop", "vantrel-ask.desktop"}) {
            QProcess validate;
            validate.start(QStringLiteral("desktop-file-validate"),
                           {QStringLiteral(VANTREL_DESKTOP_ENTRIES) + u'/' + QLatin1String(entry)});
            QVERIFY(validate.waitForFinished(waitMs));
            QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        }
    }
};

VANTREL_TEST_CLASS(AskEmulatorTest)
#include "AskEmulatorTest.moc"
