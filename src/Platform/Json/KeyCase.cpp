#include "Platform/Json/KeyCase.h"

#include <QList>

namespace API::KeyCase {

QString toSnakeCase(QStringView name) {
    QString out;
    out.reserve(name.size() + 4);
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = name[i];
        if (c.isUpper()) {
            // A word starts at an upper-case letter, except inside a run of capitals; the run's last
            // capital starts the next word when a lower-case letter follows it.
            const bool afterLower = i > 0 && !name[i - 1].isUpper() && name[i - 1] != u'_';
            const bool endsRun = i > 0 && name[i - 1].isUpper() && i + 1 < n && name[i + 1].isLower();
            if (afterLower || endsRun)
                out.append(u'_');
            out.append(c.toLower());
        } else {
            out.append(c);
        }
    }
    return out;
}

QString fromSnakeCase(const QString &key) {
    qsizetype first = 0;
    qsizetype last = key.size() - 1;
    while (first <= last && key[first] == u'_')
        ++first;
    while (last >= first && key[last] == u'_')
        --last;
    if (first > last || key.indexOf(u'_', first) == -1 || key.indexOf(u'_', first) > last)
        return key;
    const QStringView core = QStringView(key).mid(first, last - first + 1);
    QString out;
    out.reserve(key.size());
    out.append(QStringView(key).left(first));
    bool firstPart = true;
    for (const QStringView part : core.split(u'_')) {
        if (firstPart) {
            out.append(part.toString().toLower());
            firstPart = false;
        } else if (!part.isEmpty()) {
            out.append(part.left(1).toString().toUpper());
            out.append(part.mid(1).toString().toLower());
        }
    }
    out.append(QStringView(key).mid(last + 1));
    return out;
}

} // namespace API::KeyCase
