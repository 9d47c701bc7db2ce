#pragma once
// A message's content: text, execution output, code (with browsing code), a system error, or
// `unsupported` for every content type this client does not know. Each payload keeps its own content
// type, so browsing code ("tether_browsing_code") survives a round trip through the cache.
//
// JSON: one object with "content_type"; text adds "parts", the others "text". A system-error or
// unsupported content is written back with "content_type" only (its other keys are not kept).
#include "Platform/Json/WireEnum.h"

#include <QStringList>

#include <variant>

namespace API {

enum class ContentCase { text, executionOutput, code, tetherBrowsingCode, systemError, unsupported };

template <>
struct WireEnumTraits<ContentCase> {
    static constexpr const char *typeName = "Case";
    static constexpr std::array<std::pair<ContentCase, std::u16string_view>, 6> cases{{
        {ContentCase::text, u"text"},
        {ContentCase::executionOutput, u"execution_output"},
        {ContentCase::code, u"code"},
        {ContentCase::tetherBrowsingCode, u"tether_browsing_code"},
        {ContentCase::systemError, u"system_error"},
        {ContentCase::unsupported, u"unsupported"},
    }};
    static constexpr std::optional<ContentCase> catchAll = ContentCase::unsupported;
};

class TextContent {
public:
    explicit TextContent(QStringList parts)
        : parts_(std::move(parts)) {}
    // One part holding text (an empty text gives one empty part, not none).
    static TextContent fromText(const QString &text) { return TextContent(QStringList{text}); }

    const QStringList &parts() const { return parts_; }
    ContentCase contentType() const { return contentType_; }
    bool operator==(const TextContent &) const = default;

private:
    friend struct JsonCodec<TextContent>;
    TextContent(QStringList parts, ContentCase type)
        : parts_(std::move(parts))
        , contentType_(type) {}
    QStringList parts_;
    ContentCase contentType_ = ContentCase::text;
};

class ExecutionOutputContent {
public:
    explicit ExecutionOutputContent(QString text)
        : text_(std::move(text)) {}
    const QString &text() const { return text_; }
    ContentCase contentType() const { return contentType_; }
    bool operator==(const ExecutionOutputContent &) const = default;

private:
    friend struct JsonCodec<ExecutionOutputContent>;
    ExecutionOutputContent(QString text, ContentCase type)
        : text_(std::move(text))
        , contentType_(type) {}
    QString text_;
    ContentCase contentType_ = ContentCase::executionOutput;
};

// Code written by the assistant, or (stored type tetherBrowsingCode, only from decoding) the commands
// it gives its browsing tool. The two are never equal, even with the same text.
class CodeContent {
public:
    explicit CodeContent(QString text)
        : text_(std::move(text)) {}
    const QString &text() const { return text_; }
    ContentCase contentType() const { return contentType_; }
    bool operator==(const CodeContent &) const = default;

private:
    friend struct JsonCodec<CodeContent>;
    CodeContent(QString text, ContentCase type)
        : text_(std::move(text))
        , contentType_(type) {}
    QString text_;
    ContentCase contentType_ = ContentCase::code;
};

class Content {
public:
    using Case = ContentCase;
    enum class Kind { text, executionOutput, code, systemError, unsupported };
    struct SystemError {
        bool operator==(const SystemError &) const = default;
    };
    struct Unsupported {
        bool operator==(const Unsupported &) const = default;
    };

    Content(TextContent value)
        : value_(std::move(value)) {}
    Content(ExecutionOutputContent value)
        : value_(std::move(value)) {}
    Content(CodeContent value)
        : value_(std::move(value)) {}
    Content(SystemError value)
        : value_(value) {}
    Content(Unsupported value)
        : value_(value) {}

    Kind kind() const { return Kind(value_.index()); }
    const TextContent *text() const { return std::get_if<TextContent>(&value_); }
    const ExecutionOutputContent *executionOutput() const {
        return std::get_if<ExecutionOutputContent>(&value_);
    }
    const CodeContent *code() const { return std::get_if<CodeContent>(&value_); }
    // The content type written for this content: the payload's stored type for the three payloads.
    ContentCase contentType() const;

    bool operator==(const Content &) const = default;

private:
    // In the order of Kind.
    std::variant<TextContent, ExecutionOutputContent, CodeContent, SystemError, Unsupported> value_;
};

template <>
struct JsonCodec<TextContent> {
    static constexpr const char *typeName = "TextContent";
    static TextContent decode(const JsonDecoder &d) { return fromObject(d.object()); }
    static TextContent fromObject(const JsonKeyedDecoder &object);
    static QJsonValue encode(const TextContent &value);
};

template <>
struct JsonCodec<ExecutionOutputContent> {
    static constexpr const char *typeName = "ExecutionOutputContent";
    static ExecutionOutputContent decode(const JsonDecoder &d) { return fromObject(d.object()); }
    static ExecutionOutputContent fromObject(const JsonKeyedDecoder &object);
    static QJsonValue encode(const ExecutionOutputContent &value);
};

template <>
struct JsonCodec<CodeContent> {
    static constexpr const char *typeName = "CodeContent";
    static CodeContent decode(const JsonDecoder &d) { return fromObject(d.object()); }
    static CodeContent fromObject(const JsonKeyedDecoder &object);
    static QJsonValue encode(const CodeContent &value);
};

template <>
struct JsonCodec<Content> {
    static constexpr const char *typeName = "Content";
    static Content decode(const JsonDecoder &d);
    static QJsonValue encode(const Content &value);
};

} // namespace API
