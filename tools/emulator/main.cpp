// vantrel-emulator: the local emulator of the backend API and the identity service as a program, the
// default service of the app's run command. See README.md, "Local emulator".
#include "Emulator/Scenario.h"
#include "Emulator/Server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Filled by quitOnSignals(): the handler writes to [1] and the event loop watches [0]. It is
// global because a signal handler is given nothing but the signal's number.
int signalPipe[2] = {-1, -1};

// Does nothing but write(), which may be called from a signal handler, while Qt's functions may
// not. The byte makes the other end readable, and the event loop then quits in normal context.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the server stops cleanly and saves its state file.
void quitOnSignals(QCoreApplication &app) {
    // Without the pair no handler is installed, so both signals keep their default action and end
    // the process without running destructors.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // The handlers go in last, when the descriptors they write to exist and the notifier is
    // connected.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// Also returns the exit status, so that main can report and stop in one statement.
int fail(const QString &message) {
    std::fprintf(stderr, "vantrel-emulator: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantrel-emulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local emulator of the Vantrel backend API and identity service."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on 127.0.0.1 (0: a free one)."),
                                  QStringLiteral("port"), QStringLiteral("47110"));
    const QCommandLineOption apiBase(QStringLiteral("api-base"), QStringLiteral("Path of the backend API."),
                                     QStringLiteral("path"), QStringLiteral("/backend-api"));
    const QCommandLineOption clientId(QStringLiteral("client-id"), QStringLiteral("OAuth client id."),
                                      QStringLiteral("id"), Emulator::Options().clientId);
    const QCommandLineOption audience(QStringLiteral("audience"),
                                      QStringLiteral("API audience (default <origin>/v1)."),
                                      QStringLiteral("url"));
    const QCommandLineOption claimNamespace(
        QStringLiteral("claim-namespace"),
        QStringLiteral("Name of the user-id claim (default <origin>/auth)."), QStringLiteral("url"));
    const QCommandLineOption state(QStringLiteral("state"),
                                   QStringLiteral("JSON file that keeps the state across runs."),
                                   QStringLiteral("file"));
    const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("JSON file of knobs."),
                                      QStringLiteral("file"));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Milliseconds between reply events."), QStringLiteral("ms"),
                                  QStringLiteral("30"));
    const QCommandLineOption chunk(QStringLiteral("chunk"),
                                   QStringLiteral("Characters added per reply event."),
                                   QStringLiteral("chars"), QStringLiteral("6"));
    const QCommandLineOption lifetime(QStringLiteral("token-lifetime"),
                                      QStringLiteral("Access token lifetime."), QStringLiteral("seconds"),
                                      QStringLiteral("3600"));
    const QCommandLineOption rotation(QStringLiteral("rotation"), QStringLiteral("Refresh token rotation."),
                                      QStringLiteral("on|off"), QStringLiteral("on"));
    const QCommandLineOption exitWithParent(QStringLiteral("exit-with-parent"),
                                            QStringLiteral("Stop when the process that started it ends."));
    parser.addOptions({port, apiBase, clientId, audience, claimNamespace, state, scenario, pace, chunk,
                       lifetime, rotation, exitWithParent});
    // Handles --help and unknown options itself by printing a message and exiting, so the code
    // below sees only options declared above.
    parser.process(app);

    Emulator::Options options;
    bool ok = true;
    // Collects failures in ok, so that one message can cover all four options. "ten" leaves valid
    // false, -1 fails the lower bound, and a port of 70000 parses but exceeds 65535. Defaults go
    // through the same test.
    const auto number = [&](const QCommandLineOption &option, int max) {
        bool valid = false;
        const int value = parser.value(option).toInt(&valid);
        ok = ok && valid && value >= 0 && value <= max;
        return value;
    };
    // The cast may narrow a value out of range, but ok is false then and main returns before the
    // port is used.
    options.port = quint16(number(port, 65535));
    options.knobs.stream.paceMs = number(pace, 60000);
    // A chunk of 0 passes the range test and is raised to 1, so that the configured step is at
    // least one character.
    options.knobs.stream.chunkChars = qMax(1, number(chunk, 100000));
    options.knobs.identity.tokenLifetime = number(lifetime, 365 * 24 * 3600);
    if (!ok)
        return fail(
            QStringLiteral("--port, --pace, --chunk and --token-lifetime take whole numbers in range"));
    if (parser.value(rotation) != u"on" && parser.value(rotation) != u"off")
        return fail(QStringLiteral("--rotation takes on or off"));
    options.knobs.identity.rotateRefreshTokens = parser.value(rotation) == u"on";
    options.apiBasePath = parser.value(apiBase);
    options.clientId = parser.value(clientId);
    options.audience = parser.value(audience);
    options.claimNamespace = parser.value(claimNamespace);
    options.statePath = parser.value(state);
    // Comes after the flags, so load() is handed knobs that already hold their values. An empty
    // string means success.
    if (parser.isSet(scenario)) {
        if (const QString error = Emulator::Scenario::load(parser.value(scenario), options.knobs);
            !error.isEmpty())
            return fail(error);
    }
    // Asks the kernel for SIGTERM when the parent ends. That covers only a parent still alive at
    // the call, so getppid() is tested after it; testing first would leave a gap between the two.
    if (parser.isSet(exitWithParent)) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() == 1) // the parent was already gone
            return 0;
    }
    // Comes before the server is built: a signal during startup leaves its byte in the socket
    // pair, and the event loop quits soon after it starts.
    quitOnSignals(app);

    Emulator::Server server(options);
    if (!server.isListening())
        return fail(
            QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(options.port).arg(server.errorString()));
    // Read back from the server and not from the options, since with --port 0 the real port is
    // known only once it listens, and values built on the origin depend on it.
    const Emulator::Deployment deployment = server.deployment();
    std::printf("Vantrel local emulator on %s\n"
                "  backend API base:  %s\n"
                "  identity origin:   %s\n"
                "  telemetry intake:  %s\n"
                "  client id:         %s\n"
                "  audience:          %s\n"
                "  user-id claim:     %s\n",
                qPrintable(server.origin().toString()), qPrintable(server.backendBaseUrl().toString()),
                qPrintable(server.origin().toString()), qPrintable(server.intakeUrl().toString()),
                qPrintable(deployment.clientId), qPrintable(deployment.audience),
                qPrintable(deployment.claimNamespace));
    // Output to a pipe is buffered in full, so without this a program waiting for these lines
    // would not see them while the server runs.
    std::fflush(stdout);
    // After quit() the locals are destroyed in reverse order, so the server goes while app still
    // exists.
    return app.exec();
}
