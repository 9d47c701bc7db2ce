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

// readsAs for a key with a character outside ASCII, whose case Unicode maps (and may lengthen):
// fromSnakeCase decides.
template <typename View>
bool readsAsOutsideAscii(View key, QStringView field) {
    const qsizetype size = key.size();
    const auto unit = [&key](qsizetype i) { return unitOf(key[i]); };
    qsizetype first = 0;
    while (first < size && unit(first) == u'_')
        ++first;
    qsizetype end = size;
    while (end > first && unit(end - 1) == u'_')
        --end;
    bool inner = false;
    for (qsizetype i = first; i < end; ++i)
        inner = inner || unit(i) == u'_';
    return inner ? fromSnakeCase(QAnyStringView(key).toString()) == field : QAnyStringView::equal(key, field);
}

// readsAs over the key's characters where they lie, in one pass while they are ASCII. fromSnakeCase's
// rules: the leading and trailing underscores are kept; with an inner underscore, the first part is
// read in lower case and every later one capitalised, otherwise the key reads as written. In ASCII
// each character kept gives one, so a name is as long as its key when the key reads as written and
// shorter when it has an inner underscore (dropped): the sizes tell which reading to compare.
template <typename View>
bool readsAsIn(View key, QStringView field) {
    const qsizetype size = key.size();
    const auto unit = [&key](qsizetype i) { return unitOf(key[i]); };
    if (size == 0 || field.isEmpty())
        return size == field.size();
    // The name starts with the key's first character, or that in lower case: this settles most keys.
    const char16_t head = unit(0);
    if (head < 0x80 && field[0] != head && field[0] != asciiLower(head))
        return false;
    // What a difference found at i means: no reading when the rest of the key is ASCII too.
    const auto differsAt = [&](qsizetype i) {
        for (; i < size; ++i) {
            if (unit(i) >= 0x80)
                return readsAsOutsideAscii(key, field);
        }
        return false;
    };
    if (size < field.size())
        return differsAt(0);
    bool core = false; // a character other than an underscore was passed
    if (size == field.size()) {
        bool underscoreAfterCore = false;
        bool inner = false;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = unit(i);
            if (c >= 0x80)
                return readsAsOutsideAscii(key, field);
            if (c != field[i])
                return differsAt(i);
            if (c == u'_') {
                underscoreAfterCore = core;
            } else {
                inner = inner || underscoreAfterCore;
                core = true;
            }
        }
        // Read as written only without an inner underscore; with one, the name is shorter.
        return !inner;
    }
    qsizetype at = 0;
    bool partStart = false;
    bool trailing = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = unit(i);
        if (c >= 0x80)
            return readsAsOutsideAscii(key, field);
        if (c == u'_' && core && !trailing) {
            qsizetype runEnd = i;
            while (runEnd < size && unit(runEnd) == u'_')
                ++runEnd;
            if (runEnd < size) {
                // Inner: dropped, and the next part capitalised.
                partStart = true;
                i = runEnd - 1;
                continue;
            }
            // Trailing: kept, compared below.
            trailing = true;
        }
        const char16_t read = c == u'_' ? c : partStart ? asciiUpper(c) : asciiLower(c);
        if (at == field.size() || field[at] != read)
            return differsAt(i);
        ++at;
        core = core || c != u'_';
        partStart = false;
    }
    return at == field.size();
}

} // namespace

bool readsAs(QAnyStringView key, QStringView field) {
    return key.visit([field](auto view) { return readsAsIn(view, field); });
}

} // namespace API::KeyCase
