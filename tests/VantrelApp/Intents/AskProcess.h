#pragma once
// A run of the app's executable on the emulator, in a profile of its own, with a given standard
// input, ended or left open for more; this process's event loop runs while it waits, so an app in
// this process answers meanwhile.
#include "Emulator/Server.h"
#include "Support/Await.h"

#include <QProcess>

namespace AskTest {

// The bound of a wait on the executable or the app, reached only by a hang.
constexpr int waitMs = TestSupport::eventWaitMs;

struct Ask {
    QProcess process;
    QString out;
    QString err;

    Ask(const Emulator::Server &server, const QString &runtime, const QStringList &arguments,
        const QByteArray &input, const QString &profile, bool endInput = true) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *folder : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(QLatin1String(folder), profile + u'/' + QLatin1String(folder));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        const Emulator::Deployment deployment = server.deployment();
        environment.insert(QStringLiteral("VANTREL_BACKEND_ORIGIN"), deployment.origin.toString());
        environment.insert(QStringLiteral("VANTREL_IDENTITY_ORIGIN"), deployment.origin.toString());
        environment.insert(QStringLiteral("VANTREL_CLIENT_ID"), deployment.clientId);
        environment.insert(QStringLiteral("VANTREL_AUDIENCE"), deployment.audience);
        environment.insert(QStringLiteral("VANTREL_USER_ID_CLAIM_NAMESPACE"), deployment.claimNamespace);
        for (const char *endpoint : {"LOGS", "RUM", "CRASH", "ANALYTICS"})
            environment.insert(QStringLiteral("VANTREL_%1_ENDPOINT").arg(QLatin1String(endpoint)), QString());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VANTREL_EXECUTABLE), arguments);
        process.write(input);
        if (endInput)
            process.closeWriteChannel();
    }
    // Waits while this process's event loop runs (the app in this process answers meanwhile).
    bool finish(int boundMs = waitMs) {
        const bool ended =
            TestSupport::runUntil([this] { return process.state() == QProcess::NotRunning; }, boundMs);
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        return ended && process.exitStatus() == QProcess::NormalExit;
    }
};

} // namespace AskTest
