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

// Whether every character of key is ASCII, the keys readsAs takes.
bool isAscii(QAnyStringView key);
// fromSnakeCase(key) == field for a key of ASCII characters, compared character by character as the
// key is read: a decoder looks up each field among an object's keys, and converting every key into a
// string of its own first would cost more than the rest of the lookup.
bool readsAs(QAnyStringView key, QStringView field);

} // namespace API::KeyCase
