// The files the app reads back from its data folder, which another program or a crash may have
// damaged: a cached conversation, the preferences suite (with the migration stamp) and the
// credentials record. The first byte picks the file, the rest is its content. Invariants: a file is
// loaded whole or not at all (what loads is what its content decodes to, and reads back the same once
// written again); a damaged file is moved aside with its bytes; nothing outside the app's folder is
// touched.
#include "FuzzLogging.h"
#include "FuzzSupport.h"

#include "Platform/Identity/IdentityCredentials.h"
#include "Platform/Json/JsonCoding.h"
#include "Platform/Storage/KeyValueStore.h"
#include "Settings/UserDefaultsSettings.h"
#include "Support/Await.h"
#include "Tarvik/FileConversationCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Every path under folder with its content, to see what a load changed.
QMap<QString, QByteArray> snapshot(const QString &folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

void write(const QString &path, QByteArrayView bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), bytes.size());
}

// Moved aside with its bytes, never lost, and gone from where the app reads it.
void checkMovedAside(const QString &path, QByteArrayView bytes) {
    FUZZ_CHECK(!QFile::exists(path));
    const QFileInfo info(path);
    const QStringList aside =
        info.dir().entryList({info.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
    FUZZ_CHECK(aside.size() == 1);
    QFile kept(info.dir().filePath(aside.first()));
    FUZZ_CHECK(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes);
}

// What the cache gives for one file: nothing, the file moved aside, or exactly the conversation its
// bytes decode to.
void checkConversationFile(const QString &app, QByteArrayView bytes) {
    const QString folder = app + QStringLiteral("/conversations");
    FUZZ_CHECK(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/conversation-1.json");
    write(path, bytes);
    Tarvik::FileConversationCache cache(folder);
    const QList<Tarvik::Conversation> loaded = TestSupport::awaitTask(cache.loadConversations());
    FUZZ_CHECK(loaded.size() <= 1);
    if (loaded.isEmpty()) {
        checkMovedAside(path, bytes);
    } else {
        const QByteArray encoded = API::apiEncoder.encode(loaded.first());
        FUZZ_CHECK(encoded == API::apiEncoder.encode(API::apiDecoder.decode<Tarvik::Conversation>(bytes)));
        // Written back and read again, it stays the same conversation.
        TestSupport::awaitTask(cache.persist(loaded.first()));
        const QList<Tarvik::Conversation> again = TestSupport::awaitTask(cache.loadConversations());
        FUZZ_CHECK(!again.isEmpty() && API::apiEncoder.encode(again.last()) == encoded);
    }
    // Clearing the conversations leaves none of its bytes, aside or not.
    TestSupport::awaitTask(cache.deleteAll());
    FUZZ_CHECK(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

void checkPreferencesFile(const QString &app, QByteArrayView bytes) {
    const QString path = app + QStringLiteral("/standard.json");
    write(path, bytes);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray(), &error);
    const bool whole = error.error == QJsonParseError::NoError && document.isObject();
    {
        const auto store = std::make_shared<Platform::KeyValueStore>(QStringLiteral("standard"), app);
        const QStringList keys = store->keys();
        const QStringList expected = whole ? document.object().keys() : QStringList();
        FUZZ_CHECK(QSet<QString>(keys.begin(), keys.end()) ==
                   QSet<QString>(expected.begin(), expected.end()));
        const Platform::SystemClock clock;
        const Settings::UserDefaultsSettings settings(store, clock);
#define VANTREL_FUZZ_READ(Type, name, Name, key, fallback, atLogout) (void)settings.name();
        VANTREL_SETTINGS_PREFERENCES(VANTREL_FUZZ_READ)
#undef VANTREL_FUZZ_READ
        // The stamp is the whole number stored, or none: a damaged one never runs migrations again
        // or skips them by a value nobody wrote.
        FUZZ_CHECK(settings.mostRecentMigration() ==
                   store->integerValue(QStringLiteral("mostRecentMigration")).value_or(0));
    }
    if (!whole)
        checkMovedAside(path, bytes);
}

void checkCredentialsRecord(QByteArrayView bytes) {
    const auto credentials = Platform::IdentityCredentials::fromRecord(bytes.toByteArray());
    if (!credentials)
        return;
    FUZZ_CHECK(credentials->expiresAt.isValid());
    const auto again = Platform::IdentityCredentials::fromRecord(credentials->toRecord());
    FUZZ_CHECK(again && again->accessToken == credentials->accessToken &&
               again->idToken == credentials->idToken && again->refreshToken == credentials->refreshToken &&
               again->expiresAt == credentials->expiresAt && again->scope == credentials->scope &&
               again->recoveryCode == credentials->recoveryCode);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    return Fuzz::startQuietCoreApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto input = Fuzz::choiceAndBody(data, size);
    if (!input)
        return 0;
    const auto [choice, bytes] = *input;
    if (choice % 3 == 2) {
        checkCredentialsRecord(bytes);
        return 0;
    }
    // The app's folder inside another, whose other contents a load must leave alone.
    const QTemporaryDir outside;
    FUZZ_CHECK(outside.isValid());
    write(outside.filePath(QStringLiteral("neighbour.json")), "{}");
    const QString app = outside.filePath(QStringLiteral("app"));
    FUZZ_CHECK(QDir().mkpath(app));
    const auto outsideApp = [&app](QMap<QString, QByteArray> files) {
        files.removeIf([&app](const auto &entry) { return entry.key().startsWith(app + u'/'); });
        return files;
    };
    const QMap<QString, QByteArray> before = outsideApp(snapshot(outside.path()));
    if (data[0] % 3 == 0)
        checkConversationFile(app, bytes);
    else
        checkPreferencesFile(app, bytes);
    FUZZ_CHECK(outsideApp(snapshot(outside.path())) == before);
    return 0;
}
