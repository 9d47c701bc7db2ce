#pragma once
// A finished voice result handed over by another process: one small JSON file, written whole by
// that process into a shared folder, that the app may follow with an XPCObserver. Nothing in the
// app writes the file or acts on a result; the type stands ready for a consumer.
//
// The file holds one object: "timestamp", a number of seconds since 2001-01-01T00:00:00Z
// (fractions allowed), and "result", a string. Other members are ignored; a missing member or one
// of another type makes the whole file undecodable. A writer must
//  - write to the path XPCURL gives for the same group (the folder is the owner's only),
//  - replace the file atomically (write a temporary file in the folder, then rename it over),
//  - hold the QLockFile at lockPath(file) (XPCObserver.h) while it does so, as the reader holds it while it
//  reads,
//  - keep the file within maxFileSize bytes.
#include "Platform/Storage/AppFiles.h"
#include "Tarvik/Instant.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tarvik {

struct VeliskUpdate {
    Instant timestamp;
    QString result;

    // The file's form, "timestamp" first.
    QByteArray toJson() const;
    // The record of a file's bytes; nothing for anything but the form above.
    static std::optional<VeliskUpdate> fromJson(const QByteArray &bytes);

    // The hand-over file "velisk_xpc.json" in the folder "za3dad" of the app group's folder (inside
    // the app data folder), or of the app data folder without a group; the folder is made, owner
    // only. Throws Platform::FileError for a group id that is not one plain folder name, and when
    // the folder cannot be made (Platform::NotAFolderError when a file or a link stands there).
    static QString XPCURL(const std::optional<QString> &appGroup);

    // A time stamp and one dictated text take far less; a larger file is refused unread.
    static constexpr qint64 maxFileSize = 64 * 1024;

    bool operator==(const VeliskUpdate &) const = default;
};

} // namespace Tarvik
