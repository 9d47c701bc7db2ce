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

// Platform::writeFileAtomically writes next to the target under "<name>.json.XXXXXX" and renames;
// a crash on the way leaves that behind.
bool isLeftoverTemporaryFile(const QString &name) {
    static const QRegularExpression pattern(QStringLiteral(R"(\.json\.[A-Za-z0-9]{6}$)"));
    return pattern.match(name).hasMatch();
}

// Every node filed under its own id, as the tree keeps them: adopting a node filed under another
// key would file it twice, or put it in place of the node its id names (which of the two stays then
// depends on the table's order).
bool filesNodesUnderTheirIds(const Tree &tree) {
    const TreeNodeTable &storage = tree.storage();
    for (auto it = storage.cbegin(); it != storage.cend(); ++it) {
        if (it.key() != it.value()->id())
            return false;
    }
    return true;
}

// A file whose content is damaged is moved aside: kept for inspection, and out of the way of the
// conversation's next write, which would otherwise replace it.
void moveAsideDamaged(const QString &path, const QString &why, const Logging::LogError &error = {}) {
    const QString name = QFileInfo(path).fileName();
    const QString aside = Platform::moveAside(path);
    if (aside.isEmpty()) {
        Loggers::conversation().error(QStringLiteral("Skipped a damaged conversation file (%1); it could "
                                                     "not be moved aside.")
                                          .arg(why),
                                      error, {{QStringLiteral("file"), name}});
        return;
    }
    Loggers::conversation().warn(
        QStringLiteral("Moved aside a damaged conversation file (%1).").arg(why), error,
        {{QStringLiteral("file"), name}, {QStringLiteral("keptAs"), QFileInfo(aside).fileName()}});
}

std::optional<Conversation> readConversation(const QString &path) {
    try {
        const std::optional<QByteArray> bytes =
            Platform::readPrivateFile(path, Platform::FileCap::conversation);
        if (!bytes)
            return std::nullopt;
        Conversation conversation = API::apiDecoder.decode<Conversation>(*bytes);
        if (!conversation.tree()->rootNode()) {
            moveAsideDamaged(path, QStringLiteral("its tree has no root"));
            return std::nullopt;
        }
        if (!filesNodesUnderTheirIds(*conversation.tree())) {
            moveAsideDamaged(path, QStringLiteral("a node is filed under another id"));
            return std::nullopt;
        }
        conversation.tree()->adoptAllNodes();
        return conversation;
    } catch (const Platform::FileTooLargeError &) {
        moveAsideDamaged(path, QStringLiteral("larger than any conversation"));
        return std::nullopt;
    } catch (const Platform::FileError &) {
        // Not its content: whatever stands there (a link, a folder, a file it may not read) stays.
        // The error's text names the whole path, which has no place in a record that may leave the
        // device.
        Loggers::conversation().warn(QStringLiteral("Skipped an unreadable conversation file."), {},
                                     {{QStringLiteral("file"), QFileInfo(path).fileName()}});
        return std::nullopt;
    } catch (const API::DecodingError &error) {
        moveAsideDamaged(path, QStringLiteral("it does not decode"), error);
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
            if (!name.endsWith(fileExtension, Qt::CaseSensitive) && !isLeftoverTemporaryFile(name) &&
                !Platform::movedAsideFrom(name).endsWith(fileExtension, Qt::CaseSensitive))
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
