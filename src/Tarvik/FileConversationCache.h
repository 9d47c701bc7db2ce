#pragma once
// The conversations kept on the device: one pretty-printed JSON file per conversation, named by its
// id and ".json", in the folder "conversations" of the app data folder (0700, files 0600, written
// atomically). Loading reads every file back; a damaged file (one that does not decode, is larger
// than its cap, Platform::FileCap::conversation, or holds a tree that lost its root or files a node
// under another id than its own) is moved aside with Platform::moveAside, kept for inspection and
// out of the way of the conversation's next write; a file that cannot be read is skipped where it
// is. Either is logged, never fatal to the others. Links are not followed: a link in the folder is
// skipped, a link in its place (or in place of the app data folder) fails every operation with
// NotAFolderError, and so does an app data folder that cannot be opened (FileError): the
// conversations then live in memory only.
//
// Main thread. Conversations are encoded here, on the main thread, and only bytes go to the one
// serial file thread of the folder, which runs every read, write and removal in call order: a write
// never lands after a later write or delete of the same conversation, and a load sees every earlier
// write. Every cache of one folder shares that thread, so the next login's cache acts only after
// whatever the previous login's cache was given before it, its reset at sign-out included.
#include "Platform/Async/Worker.h"
#include "Platform/Storage/AppFiles.h"
#include "Tarvik/ConversationCache.h"

namespace Tarvik {

class FileConversationCache : public ConversationCache {
public:
    // directory: where the files live; by default "conversations" in the app data folder. It is
    // created on the first operation.
    explicit FileConversationCache(QString directory = defaultDirectory());

    static QString defaultDirectory();
    // Whether an id may name a file: [A-Za-z0-9_-]{1,128}, which device UUIDs and backend ids are.
    static bool isSafeFileName(const QString &id);

    // Every stored conversation, latest modification first, each tree's nodes adopted.
    QCoro::Task<QList<Conversation>> loadConversations() override;
    // Writes the conversation's file, replacing an earlier one. An id that cannot be a file name is
    // logged and not written.
    QCoro::Task<void> persist(Conversation conversation) override;
    // Removes the conversation's file; a file that is not there counts as removed.
    QCoro::Task<void> deleteConversation(Conversation conversation) override;
    // Removes every ".json" file of the folder, whether it decodes or not, the damaged ones moved
    // aside, and temporary files an interrupted write left behind; goes on past a failure and throws
    // the first one at the end.
    QCoro::Task<void> deleteAll() override;

    const QString &directory() const { return directory_; }

private:
    // The file thread of directory, made when no cache of it has one.
    static std::shared_ptr<Platform::SerialExecutor> filesOf(const QString &directory);

    QString directory_;
    // Shared with the operations in flight and the other caches of the folder, so a cache dropped
    // meanwhile does not wait for them.
    std::shared_ptr<Platform::SerialExecutor> files_;
};

} // namespace Tarvik
