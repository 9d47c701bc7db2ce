// How URLs reach the app: the strict parse of one URL, and one instance per user, a second start
// handing its argument over the local socket (from a real second process) and exiting; the channel
// that a request opens, with its messages and its bounds.
#include "Platform/Launch/OpenUrl.h"
#include "Platform/Launch/OpenUrlHandler.h"
#include "Support/Await.h"
#include "Support/DeathTest.h"
#include "Support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <thread>

using Platform::OpenUrlHandler;
using TestSupport::runUntil;

namespace {

QByteArray longUrl(qsizetype bytes) {
    const QByteArray prefix = "vantrel://new-conversation?q=";
    return prefix + QByteArray(bytes - prefix.size(), 'a');
}

// A private runtime folder of the test's own, as the session manager makes it.
struct RuntimeFolder {
    QTemporaryDir dir;
    RuntimeFolder() {
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    OpenUrlHandler::Options options(QStringList *log = nullptr) const {
        OpenUrlHandler::Options o;
        o.runtimeDirectory = dir.path();
        if (log)
            o.log = [log](const QString &message) { log->append(message); };
        return o;
    }
};

// A running instance and a peer of the test's own whose first bytes opened a channel to it.
struct PeerChannel {
    RuntimeFolder runtime;
    std::unique_ptr<OpenUrlHandler> handler;
    QObject context;
    Platform::Subscription opened;
    std::shared_ptr<Platform::LaunchChannel> channel;
    QLocalSocket peer;

    explicit PeerChannel(int receiveTimeoutMs = 2000) {
        OpenUrlHandler::Options options = runtime.options();
        options.receiveTimeoutMs = receiveTimeoutMs;
        handler = std::make_unique<OpenUrlHandler>(options);
        opened = handler->requests().subscribe(&context, [this](const auto &open) { channel = open; });
    }
    // Sends bytes as the peer's first; whether a channel opened.
    bool connect(const QByteArray &bytes) {
        if (handler->start({}) != OpenUrlHandler::Role::primary)
            return false;
        peer.connectToServer(handler->socketPath());
        if (!runUntil([&] { return peer.state() == QLocalSocket::ConnectedState; }, TestSupport::eventWaitMs))
            return false;
        peer.write(bytes);
        return runUntil([&] { return channel != nullptr; }, TestSupport::eventWaitMs);
    }
};

} // namespace

// The second start, as a process of its own: exits with its role.
VANTREL_DEATH_SCENARIO(forward) {
    OpenUrlHandler::Options options;
    options.runtimeDirectory = qEnvironmentVariable("LAUNCH_TEST_RUNTIME");
    OpenUrlHandler handler(options);
    std::_Exit(int(handler.start(qgetenv("LAUNCH_TEST_ARGUMENT"))));
}

class LaunchTest : public QObject {
    Q_OBJECT

private slots:
    void parsesOneStrictUrl_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("new conversation") << QByteArray("vantrel://new-conversation") << true;
        QTest::newRow("identity callback") << QByteArray("https://127.0.0.1:47110/logout?x=1#f") << true;
        QTest::newRow("2048 bytes") << longUrl(2048) << true;
        QTest::newRow("2049 bytes") << longUrl(2049) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no scheme") << QByteArray("new-conversation") << false;
        QTest::newRow("space") << QByteArray("vantrel://new conversation") << false;
        QTest::newRow("line break") << QByteArray("vantrel://a\nvantrel://b") << false;
        QTest::newRow("control character") << QByteArray("vantrel://a\x01") << false;
        QTest::newRow("not strict") << QByteArray("vantrel://host/%zz") << false;
        QTest::newRow("bad host") << QByteArray("https://[::1/x") << false;
        QTest::newRow("not UTF-8") << QByteArray("vantrel://\xff\xfe") << false;
    }
    void parsesOneStrictUrl() {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        try {
            const QUrl url = Platform::parseOpenUrl(text);
            QVERIFY2(accepted, qPrintable(url.toString()));
            QCOMPARE(url.toEncoded(), text);
        } catch (const Platform::OpenUrlError &error) {
            QVERIFY2(!accepted, error.what());
            QVERIFY(!QByteArray(error.what()).contains(text.left(20)) || text.isEmpty());
        }
    }

    void secondProcessForwardsItsUrlAndExits() {
        RuntimeFolder runtime;
        QStringList log;
        OpenUrlHandler first(runtime.options(&log));
        QCOMPARE(first.start("vantrel://new-conversation"), OpenUrlHandler::Role::primary);
        // Only the owner may open the socket.
        QCOMPARE(QFile::permissions(first.socketPath()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                           QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QList<QUrl> urls;
        int activations = 0;
        QObject context;
        auto a = first.urls().subscribe(&context, [&](const QUrl &url) { urls.append(url); });
        auto b = first.activations().subscribe(&context, [&](const std::monostate &) { ++activations; });

        // What the first instance has received once it has handled each start's line: every start
        // changes one of them, so the wait below ends at the line's handling, not before it.
        struct Start {
            QByteArray argument;
            QList<QUrl> urls;
            int activations;
            qsizetype dropped;
        };
        const QList<Start> starts{
            {"vantrel://new-conversation", {QUrl("vantrel://new-conversation")}, 0, 0},
            {"", {QUrl("vantrel://new-conversation")}, 1, 0},
            {longUrl(2049), {QUrl("vantrel://new-conversation")}, 2, 0},
            {"not a url", {QUrl("vantrel://new-conversation")}, 2, 1},
        };
        for (const Start &start : starts) {
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("LAUNCH_TEST_RUNTIME"), runtime.dir.path());
            environment.insert(QStringLiteral("LAUNCH_TEST_ARGUMENT"), QString::fromUtf8(start.argument));
            // The child blocks on our socket, which only this loop serves: run it on a worker thread.
            // It may exit before this loop has read its line.
            TestSupport::ChildResult result;
            std::atomic_bool done = false;
            std::thread child([&] {
                result = TestSupport::runDeathScenario(QStringLiteral("forward"), environment);
                done = true;
            });
            QVERIFY(runUntil([&] { return done.load(); }, TestSupport::eventWaitMs));
            child.join();
            QCOMPARE(result.exitCode, int(OpenUrlHandler::Role::forwarded));
            QVERIFY(runUntil(
                [&] {
                    return urls == start.urls && activations == start.activations &&
                           log.size() == start.dropped;
                },
                TestSupport::eventWaitMs));
        }
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().startsWith("Dropped a forwarded URL: the URL has no scheme") ||
                log.first().startsWith("Dropped a forwarded URL: the URL holds a space"));
    }

    // A line is taken only whole: one byte over the limit refuses it, never cuts it to fit.
    void forwardedLinesAreTakenOnlyWhole_data() {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<bool>("taken");
        QTest::newRow("2048 bytes") << longUrl(2048) << true;
        QTest::newRow("2049 bytes") << longUrl(2049) << false;
        QTest::newRow("5000 bytes") << longUrl(5000) << false;
    }
    void forwardedLinesAreTakenOnlyWhole() {
        QFETCH(QByteArray, url);
        QFETCH(bool, taken);
        RuntimeFolder runtime;
        QStringList log;
        OpenUrlHandler first(runtime.options(&log));
        QCOMPARE(first.start({}), OpenUrlHandler::Role::primary);
        QList<QUrl> urls;
        QObject context;
        auto s = first.urls().subscribe(&context, [&](const QUrl &url) { urls.append(url); });
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        QVERIFY(runUntil([&] { return socket.state() == QLocalSocket::ConnectedState; },
                         TestSupport::eventWaitMs));
        socket.write(url + '\n');
        QVERIFY(runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                         TestSupport::eventWaitMs));
        if (taken) {
            QVERIFY(runUntil([&] { return !urls.isEmpty(); }, TestSupport::eventWaitMs));
            QCOMPARE(urls, QList<QUrl>{QUrl::fromEncoded(url, QUrl::StrictMode)});
            QVERIFY(log.isEmpty());
        } else {
            QCOMPARE(log, QStringList{"Dropped a forwarded URL: it is longer than 2048 bytes."});
            TestSupport::drainEvents();
            QVERIFY(urls.isEmpty());
        }
    }

    // A first line that is a JSON object opens a channel that outlives the first line's time-out,
    // carries messages both ways, the request first, and ends when a line over its limit arrives.
    void aRequestOpensAChannel() {
        PeerChannel open(50);
        QVERIFY(open.connect("{\"ask\": {}}\n{\"answer\": \"early\"}\n"));
        const auto &channel = open.channel;
        QCOMPARE(TestSupport::awaitTask(channel->nextMessage()), std::optional<QByteArray>("{\"ask\": {}}"));
        // The first line's time-out runs on a real timer: twice its length passes.
        QTest::qWait(2 * 50);
        QVERIFY(channel->isOpen());
        QCOMPARE(TestSupport::awaitTask(channel->nextMessage()),
                 std::optional<QByteArray>("{\"answer\": \"early\"}"));
        channel->send("{\"question\": 1}");
        QVERIFY(runUntil([&] { return open.peer.canReadLine(); }, TestSupport::eventWaitMs));
        QCOMPARE(open.peer.readLine(), QByteArray("{\"question\": 1}\n"));

        open.peer.write(QByteArray(Platform::LaunchMessages::maxLine + 1, 'a'));
        QVERIFY(!TestSupport::awaitTask(channel->nextMessage()));
        QVERIFY(!channel->isOpen());
    }

    // A message of any length travels whole both ways, in lines; the last one a closed channel sends
    // reaches its peer although the channel is gone before the system has taken it all.
    void longMessagesTravelWhole() {
        PeerChannel open;
        const QByteArray request = "{\"ask\": \"" + QByteArray(200'000, 'q') + "\"}";
        QVERIFY(open.connect(Platform::LaunchMessages::frame(request)));
        QCOMPARE(TestSupport::awaitTask(open.channel->nextMessage()), std::optional<QByteArray>(request));

        const QByteArray reply = "{\"result\": \"" + QByteArray(4 * 1024 * 1024, 'r') + "\"}";
        open.channel->send(reply);
        open.channel->close();
        open.channel.reset();
        Platform::LaunchMessageReader reader(Platform::LaunchMessages::maxFromInstance);
        QList<QByteArray> received;
        QVERIFY(runUntil(
            [&] {
                while (open.peer.canReadLine()) {
                    if (std::optional<QByteArray> message = reader.add(open.peer.readLine().chopped(1)))
                        received.append(*message);
                }
                return open.peer.state() == QLocalSocket::UnconnectedState;
            },
            TestSupport::eventWaitMs));
        QCOMPARE(received.size(), 1);
        QVERIFY(received.first() == reply);
    }

    // A message over the limit is refused after the messages before it; the channel stays open, so
    // that its run can say why.
    void aMessageOverTheLimitIsRefused() {
        PeerChannel open;
        QVERIFY(open.connect("{\"ask\": {}}\n" + Platform::LaunchMessages::frame(QByteArray(
                                                     Platform::LaunchMessages::maxToInstance + 1, 'x'))));
        QCOMPARE(TestSupport::awaitTask(open.channel->nextMessage()),
                 std::optional<QByteArray>("{\"ask\": {}}"));
        for (int call = 0; call < 2; ++call) {
            QVERIFY_THROWS_EXCEPTION(Platform::LaunchMessageError,
                                     TestSupport::awaitTask(open.channel->nextMessage()));
        }
        QVERIFY(open.channel->isOpen());
    }

    // Any process of the user may write to the socket: a channel holds about one message's worth that
    // its run has not read, and the rest waits with the peer until the run reads on.
    void aPeerThatSendsMoreWaits() {
        PeerChannel open;
        const QByteArray message = '{' + QByteArray(1024 * 1024, 'm');
        QByteArray flood;
        for (int i = 0; i < 24; ++i)
            flood += Platform::LaunchMessages::frame(message);
        QVERIFY(open.connect(flood));
        QVERIFY(!runUntil([&] { return open.peer.bytesToWrite() == 0; }, 1000));
        // Stalled, not slowly drained: once the channel holds its share, what waits with the peer stays
        // put for half a second (a loaded machine may take a few rounds to get there).
        bool stalled = false;
        for (int round = 0; round < 20 && !stalled; ++round) {
            const qint64 waiting = open.peer.bytesToWrite();
            runUntil([] { return false; }, 500);
            stalled = open.peer.bytesToWrite() == waiting;
        }
        QVERIFY(stalled);
        QVERIFY2(open.peer.bytesToWrite() > 12 * 1024 * 1024, QByteArray::number(open.peer.bytesToWrite()));
        for (int i = 0; i < 24; ++i)
            QCOMPARE(TestSupport::awaitTask(open.channel->nextMessage()), std::optional<QByteArray>(message));
        QCOMPARE(open.peer.bytesToWrite(), 0);
    }

    // A process of another user is refused before anything it sends is read.
    void anotherUsersPeerIsRefused() {
        RuntimeFolder runtime;
        QStringList log;
        OpenUrlHandler::Options options = runtime.options(&log);
        options.peerAllowed = [](qintptr) { return false; };
        OpenUrlHandler first(options);
        QCOMPARE(first.start({}), OpenUrlHandler::Role::primary);
        QList<QUrl> urls;
        QObject context;
        auto s = first.urls().subscribe(&context, [&](const QUrl &url) { urls.append(url); });
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        socket.write("vantrel://new-conversation\n");
        QVERIFY(runUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                         TestSupport::eventWaitMs));
        QCOMPARE(log, QStringList{"Refused a connection from a process of another user."});
        QVERIFY(urls.isEmpty());
    }

    // A link at the socket's path could lead a start to a listener elsewhere, which would receive
    // the URL and have the start exit as forwarded: the link is removed, never followed, and the
    // start listens in its place.
    void aLinkAtTheSocketPathIsNeverFollowed() {
        RuntimeFolder runtime;
        QTemporaryDir elsewhere;
        QLocalServer listener;
        QVERIFY(listener.listen(QDir(elsewhere.path()).filePath(QStringLiteral("other.socket"))));
        int reached = 0;
        QObject::connect(&listener, &QLocalServer::newConnection, [&] {
            while (listener.nextPendingConnection())
                ++reached;
        });
        OpenUrlHandler handler(runtime.options());
        QVERIFY(QFile::link(listener.fullServerName(), handler.socketPath()));

        QCOMPARE(handler.start("vantrel://new-conversation?q=private"), OpenUrlHandler::Role::primary);
        QVERIFY(!QFileInfo(handler.socketPath()).isSymLink());
        QVERIFY(QFileInfo::exists(listener.fullServerName()));
        QLocalSocket socket;
        socket.connectToServer(handler.socketPath());
        QVERIFY(runUntil([&] { return socket.state() == QLocalSocket::ConnectedState; },
                         TestSupport::eventWaitMs));
        // A connection that reached the other listener is already waiting in its queue.
        TestSupport::drainEvents();
        QCOMPARE(reached, 0);
    }

    void deadInstanceSocketIsReplaced() {
        RuntimeFolder runtime;
        OpenUrlHandler next(runtime.options());
        // A killed instance leaves its socket file behind, and nobody answers on it.
        QFile(next.socketPath()).open(QIODevice::WriteOnly);
        QCOMPARE(next.start({}), OpenUrlHandler::Role::primary);
        QLocalSocket socket;
        socket.connectToServer(next.socketPath());
        QVERIFY(runUntil([&] { return socket.state() == QLocalSocket::ConnectedState; },
                         TestSupport::eventWaitMs));
    }

    void sharedRuntimeFolderRunsAlone() {
        RuntimeFolder runtime;
        QFile::setPermissions(runtime.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther);
        QStringList log;
        OpenUrlHandler handler(runtime.options(&log));
        QCOMPARE(handler.start("vantrel://new-conversation"), OpenUrlHandler::Role::alone);
        QVERIFY(!QFile::exists(handler.socketPath()));
        QCOMPARE(log.size(), 1);
    }

    void launchArgumentIsParsedStrictly() {
        QStringList log;
        OpenUrlHandler handler(RuntimeFolder().options(&log));
        QCOMPARE(handler.launchUrl("vantrel://new-conversation"), QUrl("vantrel://new-conversation"));
        QCOMPARE(handler.launchUrl(longUrl(2049)), std::nullopt);
        QCOMPARE(log, QStringList{"Dropped the open-URL argument: the URL is longer than 2048 bytes"});
    }
};

VANTREL_TEST_CLASS(LaunchTest)
#include "LaunchTest.moc"
