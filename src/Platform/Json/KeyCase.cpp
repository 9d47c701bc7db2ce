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

// readsAs over the key's characters where they lie. fromSnakeCase's rules, compared as they go: the
// leading and trailing underscores are kept; with an inner underscore, the first part is read in
// lower case and every later one capitalised, otherwise the key reads as written.
template <typename View>
bool readsAsIn(View key, QStringView field) {
    const qsizetype size = key.size();
    const auto unit = [&key](qsizetype i) { return unitOf(key[i]); };
    if (size == 0 || field.isEmpty())
        return size == field.size();
    // The name starts with the key's first character, or that in lower case: this settles most keys.
    // A character outside ASCII may read as anything (its case mapping is Unicode's).
    const char16_t head = unit(0);
    if (head < 0x80 && field[0] != head && field[0] != asciiLower(head))
        return false;
    qsizetype first = 0;
    while (first < size && unit(first) == u'_')
        ++first;
    qsizetype end = size;
    while (end > first && unit(end - 1) == u'_')
        --end;
    bool inner = false;
    bool ascii = true;
    for (qsizetype i = first; i < end; ++i) {
        const char16_t c = unit(i);
        inner = inner || c == u'_';
        ascii = ascii && c < 0x80;
    }
    if (!ascii)
        return inner ? fromSnakeCase(QAnyStringView(key).toString()) == field
                     : QAnyStringView::equal(key, field);
    if (!inner) {
        if (field.size() != size)
            return false;
        for (qsizetype i = 0; i < size; ++i) {
            if (field[i] != unit(i))
                return false;
        }
        return true;
    }
    // ASCII: the name is never longer than its key, one character per character kept.
    if (field.size() > size)
        return false;
    qsizetype at = 0;
    const auto next = [&](char16_t c) { return at < field.size() && field[at++] == c; };
    for (qsizetype i = 0; i < first; ++i) {
        if (!next(u'_'))
            return false;
    }
    bool partStart = false;
    for (qsizetype i = first; i < end; ++i) {
        const char16_t c = unit(i);
        if (c == u'_') {
            partStart = true;
            continue;
        }
        if (!next(partStart ? asciiUpper(c) : asciiLower(c)))
            return false;
        partStart = false;
    }
    for (qsizetype i = end; i < size; ++i) {
        if (!next(u'_'))
            return false;
    }
    return at == field.size();
}

} // namespace

bool readsAs(QAnyStringView key, QStringView field) {
    return key.visit([field](auto view) { return readsAsIn(view, field); });
}

} // namespace API::KeyCase
