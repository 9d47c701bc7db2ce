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

namespace {

char16_t unitOf(char c) {
    return static_cast<unsigned char>(c);
}
char16_t unitOf(QLatin1Char c) {
    return c.unicode();
}
char16_t unitOf(QChar c) {
    return c.unicode();
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}
char16_t asciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// fromSnakeCase's rules, over the key's characters where they lie.
template <typename View>
qsizetype asciiFromSnakeCase(View key, char16_t *out) {
    const qsizetype size = key.size();
    const auto unit = [&key](qsizetype i) { return unitOf(key[i]); };
    qsizetype first = size;
    qsizetype end = 0;
    qsizetype underscores = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = unit(i);
        if (c >= 0x80)
            return -1;
        if (c == u'_') {
            ++underscores;
            continue;
        }
        first = qMin(first, i);
        end = i + 1;
    }
    // Underscores around the key alone, or none: the key as written.
    if (first >= end || underscores == first + (size - end)) {
        for (qsizetype i = 0; i < size; ++i)
            out[i] = unit(i);
        return size;
    }
    qsizetype written = 0;
    for (qsizetype i = 0; i < first; ++i)
        out[written++] = u'_';
    // The first part in lower case, every later one capitalised.
    bool partStart = false;
    for (qsizetype i = first; i < end; ++i) {
        const char16_t c = unit(i);
        if (c == u'_') {
            partStart = true;
            continue;
        }
        out[written++] = partStart ? asciiUpper(c) : asciiLower(c);
        partStart = false;
    }
    for (qsizetype i = end; i < size; ++i)
        out[written++] = u'_';
    return written;
}

} // namespace

qsizetype fromAsciiSnakeCase(QAnyStringView key, char16_t *out) {
    return key.visit([out](auto view) { return asciiFromSnakeCase(view, out); });
}

} // namespace API::KeyCase
