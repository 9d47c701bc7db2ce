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
bool asciiReadsAs(View key, QStringView field) {
    const qsizetype size = key.size();
    const auto unit = [&key](qsizetype i) { return unitOf(key[i]); };
    qsizetype first = 0;
    qsizetype end = size;
    while (first < end && unit(first) == u'_')
        ++first;
    while (end > first && unit(end - 1) == u'_')
        --end;
    qsizetype inner = first;
    while (inner < end && unit(inner) != u'_')
        ++inner;
    qsizetype read = 0;
    const auto next = [&](char16_t c) { return read < field.size() && field[read++].unicode() == c; };
    if (inner == end) { // no inner underscore: the key as written
        for (qsizetype i = 0; i < size; ++i) {
            if (!next(unit(i)))
                return false;
        }
        return read == field.size();
    }
    for (qsizetype i = 0; i < first; ++i) {
        if (!next(u'_'))
            return false;
    }
    // The first part in lower case, every later one capitalised.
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
    return read == field.size();
}

} // namespace

bool isAscii(QAnyStringView key) {
    return key.visit([](auto view) {
        for (qsizetype i = 0; i < view.size(); ++i) {
            if (unitOf(view[i]) >= 0x80)
                return false;
        }
        return true;
    });
}

bool readsAs(QAnyStringView key, QStringView field) {
    return key.visit([field](auto view) { return asciiReadsAs(view, field); });
}

} // namespace API::KeyCase
