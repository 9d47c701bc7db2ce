// The crash reports that the crash-reporting client finds at start, left by an earlier run that a
// crash, a full disk or another program may have cut or damaged, sent to a local intake. The first
// byte picks the intake's answer (accepted, refused, unavailable), the rest is the report file.
// Invariants: a report that is a JSON object is posted once, as an array of one record holding the
// report's members and its date, and then forgotten, or kept unchanged while the intake is down;
// any other file is moved aside with its bytes and never posted; nothing else lands in the folder.
#include "FuzzLogging.h"
#include "FuzzSupport.h"

#include "Platform/CrashReporting/CrashReportingClient.h"
#include "Support/Await.h"
#include "Support/HostileServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using Platform::CrashReporting::CrashReportingClient;
using TestSupport::HostileReply;

struct World {
    TestSupport::HostileServer intake;
    QTemporaryDir folder;
    CrashReportingClient client;

    World() {
        FUZZ_CHECK(folder.isValid());
        Platform::CrashReporting::Options options;
        options.dsn = intake.url(QStringLiteral("/intake/crash"));
        options.reportsDirectory = folder.path();
        client.start(options);
    }
};

// Made at the first input, after libFuzzer has set up its own signal handlers: the client's crash
// handlers hand a signal on to them, so an input that breaks an invariant is still kept.
World &world() {
    static auto *instance = new World;
    return *instance;
}

QStringList entries(const QDir &folder) {
    return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name);
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// The record holds the report's members as they were, and a date.
void checkRecord(const QByteArray &posted, const QJsonObject &report) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(posted, &error);
    FUZZ_CHECK(error.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1);
    QJsonObject record = document.array().first().toObject();
    FUZZ_CHECK(record.value(QStringLiteral("date")).isString());
    record.remove(QStringLiteral("date"));
    QJsonObject expected = report;
    expected.remove(QStringLiteral("date"));
    FUZZ_CHECK(record == expected);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    return Fuzz::startQuietCoreApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto input = Fuzz::choiceAndBody(data, size);
    if (!input)
        return 0;
    World &w = world();
    const QByteArray bytes = input->second.toByteArray();
    const int status = std::array{202, 400, 503}[input->first % 3];
    w.intake.clearRequests();
    w.intake.answerWith(HostileReply::status(status));
    const QDir folder(w.folder.path());
    const QString path = folder.filePath(QStringLiteral("crash-1-1.crash.json"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }

    const int sent = TestSupport::awaitTask(w.client.sendPendingReports());
    const QList<TestSupport::ReceivedRequest> posted = w.intake.requests();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) {
        FUZZ_CHECK(sent == 0 && posted.isEmpty() && !QFile::exists(path));
        const QStringList aside = entries(folder);
        FUZZ_CHECK(aside.size() == 1 &&
                   aside.first().startsWith(QStringLiteral("crash-1-1.crash.json.corrupt-")));
        FUZZ_CHECK(contentOf(folder.filePath(aside.first())) == bytes);
        QFile::remove(folder.filePath(aside.first()));
        return 0;
    }
    FUZZ_CHECK(posted.size() == 1 && posted.first().method == "POST");
    checkRecord(posted.first().body, document.object());
    FUZZ_CHECK(sent == (status == 202 ? 1 : 0));
    if (status == 503) {
        FUZZ_CHECK(entries(folder) == QStringList{QStringLiteral("crash-1-1.crash.json")});
        FUZZ_CHECK(contentOf(path) == bytes);
        QFile::remove(path);
    }
    FUZZ_CHECK(entries(folder).isEmpty());
    return 0;
}
