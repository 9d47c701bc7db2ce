#include "Tarvik/FileConversationCache.h"

#include "Platform/Json/JsonCoding.h"
#include "Tarvik/Loggers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>

namespace Tarvik {

namespace {

const QString fileExtension = QStringLiteral(".json");

QString filePath(const QString &directory, const QString &id) {
    return directory + u'/' + id + fileExtension;
}

// QSaveFile writes next to the target under "<name>.json.XXXXXX" and renames; a crash leaves that.
bool isLeftoverTemporaryFile(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral(R"(\.json\.[A-Za-z0-9]{6}$)"));
    return pattern.match(name).hasMatch();
}

std::optional<Conversation> readConversation(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    try {
        const std::optional<QByteArray> bytes =
            Platform::readPrivateFile(path, Platform::FileCap::conversation);
        if (!bytes)
            return std::nullopt;
        Conversation conversation = API::apiDecoder.decode<Conversation>(*bytes);
        if (!conversation.tree()->rootNode()) {
            Loggers::conversation().warn(
                QStringLiteral("Skipped a conversation file whose tree has no root."), {},
                {{QStringLiteral("file"), name}});
            return std::nullopt;
        }
        conversation.tree()->adoptAllNodes();
        return conversation;
    } catch (const Platform::FileTooLargeError &) {
        Loggers::conversation().warn(
            QStringLiteral("Skipped a conversation file larger than any conversation."), {},
            {{QStringLiteral("file"), name}});
        return std::nullopt;
    } catch (const Platform::FileError &) {
        // Its text names the whole path, which has no place in a record that may leave the device.
        Loggers::conversation().warn(QStringLiteral("Skipped an unreadable conversation file."), {},
                                     {{QStringLiteral("file"), name}});
        return std::nullopt;
    } catch (const API::DecodingError &error) {
        Loggers::conversation().warn(QStringLiteral("Skipped a conversation file that does not decode."),
                                     error, {{QStringLiteral("file"), name}});
        return std::nullopt;
    }
}

void removeFile(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.remove())
        throw Platform::FileError("cannot remove " + path.toStdString() + ": " +
                                  file.errorString().toStdString());
}

void logSkippedName(const char *operation) {
    Loggers::conversation().warn(QStringLiteral("Conversation id cannot name a file; %1 skipped.")
                                     .arg(QString::fromLatin1(operation)));
}

} // namespace

FileConversationCache::FileConversationCache(QString directory)
    : directory_(std::move(directory))
    , files_(filesOf(directory_)) {}

std::shared_ptr<Platform::SerialExecutor> FileConversationCache::filesOf(const QString &directory) {
    Platform::assertMainThread("FileConversationCache");
    static std::map<QString, std::weak_ptr<Platform::SerialExecutor>> threads;
    std::erase_if(threads, [](const auto &entry) { return entry.second.expired(); });
    const QString key = QDir::cleanPath(QDir(directory).absolutePath());
    std::weak_ptr<Platform::SerialExecutor> &entry = threads[key];
    auto files = entry.lock();
    if (!files) {
        files = std::make_shared<Platform::SerialExecutor>();
        entry = files;
    }
    return files;
}

QString FileConversationCache::defaultDirectory() {
    return Platform::appDataDirectory() + QStringLiteral("/conversations");
}

bool FileConversationCache::isSafeFileName(const QString &id) {
    static const QRegularExpression pattern(QStringLiteral(R"(\A[A-Za-z0-9_-]{1,128}\z)"));
    return pattern.match(id).hasMatch();
}

QCoro::Task<QList<Conversation>> FileConversationCache::loadConversations() {
    const auto files = files_;
    // Named, never written inside the co_await expression: built with g++ 12, that form released
    // the captured folder path once too often (a use after free under AddressSanitizer). The other
    // operations follow the same form.
    auto work = [directory = directory_] {
        Platform::ensurePrivateDirectory(directory);
        QList<Conversation> conversations;
        const QStringList names =
            QDir(directory).entryList({QStringLiteral("*") + fileExtension}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            // The name filter ignores case; only lower-case ".json" files are ours.
            if (!name.endsWith(fileExtension, Qt::CaseSensitive))
                continue;
            if (auto conversation = readConversation(directory + u'/' + name))
                conversations.append(std::move(*conversation));
        }
        return sorted(std::move(conversations));
    };
    co_return co_await files->run(std::move(work));
}

QCoro::Task<void> FileConversationCache::persist(Conversation conversation) {
    if (!isSafeFileName(conversation.id)) {
        logSkippedName("write");
        co_return;
    }
    const QByteArray bytes = API::apiEncoder.encode(conversation);
    const auto files = files_;
    auto work = [path = filePath(directory_, conversation.id), directory = directory_, bytes] {
        Platform::ensurePrivateDirectory(directory);
        Platform::writeFileAtomically(path, bytes);
    };
    co_await files->run(std::move(work));
}

QCoro::Task<void> FileConversationCache::deleteConversation(Conversation conversation) {
    if (!isSafeFileName(conversation.id)) {
        logSkippedName("delete");
        co_return;
    }
    const auto files = files_;
    auto work = [path = filePath(directory_, conversation.id), directory = directory_] {
        Platform::ensurePrivateDirectory(directory);
        removeFile(path);
    };
    co_await files->run(std::move(work));
}

QCoro::Task<void> FileConversationCache::deleteAll() {
    const auto files = files_;
    auto work = [directory = directory_] {
        Platform::ensurePrivateDirectory(directory);
        std::exception_ptr firstError;
        const QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            if (!name.endsWith(fileExtension, Qt::CaseSensitive) && !isLeftoverTemporaryFile(name))
                continue;
            try {
                removeFile(directory + u'/' + name);
            } catch (...) {
                if (!firstError)
                    firstError = std::current_exception();
            }
        }
        if (firstError)
            std::rethrow_exception(firstError);
    };
    co_await files->run(std::move(work));
}

} // namespace Tarvik
