/*
 * Keeps no state: each call works from its arguments and from what the disk holds at that moment.
 */
#include "Vantrel/UI/Share/SaveAsPlace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Vantrel::SaveAsPlace {

QString startFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

QString suggestedName(const QString &folder) {
    const QDir dir(folder);
    QString name = QStringLiteral("Vantrel Screenshot.png");
    // Counting starts at 2: with the plain name and "Vantrel Screenshot 2.png" taken, the result
    // is "Vantrel Screenshot 3.png".
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("Vantrel Screenshot %1.png").arg(n);
    return name;
}

QString resolve(const QString &typed, const QString &folder) {
    QString path = typed.trimmed();
    if (path.isEmpty() || path.endsWith(u'/') || path == u"~")
        return {};
    // mid(1) drops only the tilde and keeps the slash, so "~/a/b" becomes the home path followed
    // by "/a/b".
    if (path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = QDir(folder).filePath(path);
    path = QDir::cleanPath(path);
    const QFileInfo file(path);
    if (file.isDir() || file.fileName() == u"." || file.fileName() == u"..")
        return {};
    // "trip" becomes "trip.png", while "trip.jpg" keeps its own suffix.
    if (file.suffix().isEmpty())
        path += QStringLiteral(".png");
    return path;
}

} // namespace Vantrel::SaveAsPlace
