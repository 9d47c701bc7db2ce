#pragma once
// The key conversions of every wire and file body: field names are written as snake_case keys, and
// each JSON key is read back into camel case before it is compared with the field a type asks for.
// Both keep leading and trailing underscores ("_citeMetadata" <-> "_cite_metadata").
#include <QAnyStringView>
#include <QString>

namespace API::KeyCase {

// "isVisible" -> "is_visible", "logoURLString" -> "logo_url_string"; all lower case stays as it is.
QString toSnakeCase(QStringView fieldName);

// "is_visible" -> "isVisible", "_cite_metadata" -> "_citeMetadata"; a key without an inner
// underscore ("messageId", "id") is returned unchanged.
QString fromSnakeCase(const QString &key);

// Whether fromSnakeCase(key) == field, read where the parser keeps the key, without making the name.
// A decoder asks it of the keys of an object whose fold (below) is the field's.
bool readsAs(QAnyStringView key, QStringView field);

// A summary of the name a key reads as, from the key's first and last characters alone, by which
// keys are told apart without being read through: a name starts and ends with its key's first and
// last characters, in upper or lower case, so keys that read as the same name have the same fold,
// and so has the name itself (a field name is folded the same way). A key whose fold differs from a
// field's never reads as that field. An empty key, and one that starts or ends outside ASCII (whose
// case Unicode maps), have the fold unknownFold and may read as any field.
inline constexpr quint16 unknownFold = 0;
inline quint16 fold(QAnyStringView key) {
    if (key.isEmpty())
        return unknownFold;
    // A byte of UTF-8 outside ASCII comes as a character outside ASCII too.
    const char16_t first = key.front().unicode();
    const char16_t last = key.back().unicode();
    if (first >= 0x80 || last >= 0x80)
        return unknownFold;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; };
    // Zero for a key of NUL characters alone, which is then only read every time.
    return quint16(lower(first) << 8 | lower(last));
}

} // namespace API::KeyCase
