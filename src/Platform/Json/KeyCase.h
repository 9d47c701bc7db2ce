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
// A decoder asks it of the keys of an object that pass mayReadAs, for each field it looks up.
bool readsAs(QAnyStringView key, QStringView field);

// Whether key may read as a field that starts with head, judged by the key's first character alone:
// a name starts with that character or with it in lower case. Cheap enough to ask of every key
// before readsAs; true for an empty key and one that starts outside ASCII, which readsAs decides.
inline bool mayReadAs(QAnyStringView key, char16_t head) {
    if (key.isEmpty())
        return true;
    // A byte of UTF-8 outside ASCII comes as a character outside ASCII too.
    const char16_t first = key.front().unicode();
    return first >= 0x80 || first == head ||
           (first >= u'A' && first <= u'Z' && first + (u'a' - u'A') == head);
}

} // namespace API::KeyCase
