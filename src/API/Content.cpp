/*
 * Translates message contents between JSON and the Content variant. Decoding reads the content
 * type first and lets it choose the payload codec, which then reads its own fields from the same
 * object. Encoding goes the other way, from the variant's kind to the payload's codec. The three
 * payloads carry the content type they were decoded with, so writing them back needs no second
 * mapping.
 */
#include "API/Content.h"

#include "Platform/Json/JsonEncoder.h"

namespace API {

// For code the answer comes from the payload, not from the kind: Kind::code covers both code and
// tetherBrowsingCode.
ContentCase Content::contentType() const {
    switch (kind()) {
    case Kind::text:
        return text()->contentType();
    case Kind::executionOutput:
        return executionOutput()->contentType();
    case Kind::code:
        return code()->contentType();
    case Kind::systemError:
        return ContentCase::systemError;
    case Kind::unsupported:
        break;
    }
    return ContentCase::unsupported;
}

TextContent JsonCodec<TextContent>::fromObject(const JsonKeyedDecoder &object) {
    // Read in its own statement so that the parts are looked up before the content type; C++
    // leaves the order of constructor arguments open.
    auto parts = object.required<QList<QString>>(u"parts");
    return TextContent(std::move(parts), object.required<ContentCase>(u"contentType"));
}

QJsonValue JsonCodec<TextContent>::encode(const TextContent &value) {
    JsonObjectEncoder out;
    out.encode(u"parts", value.parts());
    out.encode(u"contentType", value.contentType());
    return out.object();
}

ExecutionOutputContent JsonCodec<ExecutionOutputContent>::fromObject(const JsonKeyedDecoder &object) {
    auto text = object.required<QString>(u"text");
    return ExecutionOutputContent(std::move(text), object.required<ContentCase>(u"contentType"));
}

QJsonValue JsonCodec<ExecutionOutputContent>::encode(const ExecutionOutputContent &value) {
    JsonObjectEncoder out;
    out.encode(u"text", value.text());
    out.encode(u"contentType", value.contentType());
    return out.object();
}

CodeContent JsonCodec<CodeContent>::fromObject(const JsonKeyedDecoder &object) {
    auto text = object.required<QString>(u"text");
    return CodeContent(std::move(text), object.required<ContentCase>(u"contentType"));
}

QJsonValue JsonCodec<CodeContent>::encode(const CodeContent &value) {
    JsonObjectEncoder out;
    out.encode(u"text", value.text());
    out.encode(u"contentType", value.contentType());
    return out.object();
}

Content JsonCodec<Content>::decode(const JsonDecoder &d) {
    const auto object = d.object();
    // A type string this client does not know arrives here as unsupported, through the catch-all
    // of ContentCase.
    switch (object.required<ContentCase>(u"contentType")) {
    case ContentCase::text:
        return JsonCodec<TextContent>::fromObject(object);
    case ContentCase::executionOutput:
        return JsonCodec<ExecutionOutputContent>::fromObject(object);
    case ContentCase::code:
    // Shares the code payload; fromObject reads the content type again and stores it, which keeps
    // the two apart.
    case ContentCase::tetherBrowsingCode:
        return JsonCodec<CodeContent>::fromObject(object);
    case ContentCase::systemError:
        return Content::SystemError{};
    case ContentCase::unsupported:
        break;
    }
    return Content::Unsupported{};
}

QJsonValue JsonCodec<Content>::encode(const Content &value) {
    switch (value.kind()) {
    case Content::Kind::text:
        // The pointer is not null here, because kind() is the variant's index and text() tests the
        // same alternative.
        return JsonCodec<TextContent>::encode(*value.text());
    case Content::Kind::executionOutput:
        return JsonCodec<ExecutionOutputContent>::encode(*value.executionOutput());
    case Content::Kind::code:
        return JsonCodec<CodeContent>::encode(*value.code());
    case Content::Kind::systemError:
    case Content::Kind::unsupported:
        break;
    }
    // Contents without a payload keep nothing but their type, so one read with an unknown type is
    // written as "unsupported", not under its first name.
    JsonObjectEncoder out;
    out.encode(u"contentType", value.contentType());
    return out.object();
}

} // namespace API
