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

// fromSnakeCase(key) written to out, which has room for key.size() characters (the field name is
// never longer than its key), for a key of ASCII characters: its length. -1 for any other key, with
// out holding nothing of use. A decoder reads each key of an object once this way, where the parser
// keeps it, rather than copying it into a string of its own first.
qsizetype fromAsciiSnakeCase(QAnyStringView key, char16_t *out);

} // namespace API::KeyCase
