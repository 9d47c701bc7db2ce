// The reply compiler fed a reply as it streams: every prefix the input's split points choose, then
// the whole. Invariants: every update and the finish equal a full compile of the same text (replies
// here stay below the long-paragraph bound, the one place they may differ), and no link or image
// names a scheme the link rules do not allow. Time per update is bounded by the fuzzer's time-out.
#include "FuzzSupport.h"

#include "TVKMarkdown/StreamingMarkdownCompiler.h"

#include <QGuiApplication>

namespace {

bool allowedLink(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

void checkLinks(const TVKMarkdown::MarkdownItems &items) {
    for (const TVKMarkdown::MarkdownItem &item : items) {
        if (item.isImage()) {
            const QUrl &url = std::get<TVKMarkdown::MarkdownImage>(item.value).url;
            FUZZ_CHECK((url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty());
            continue;
        }
        const TVKMarkdown::StyledText *text = item.text();
        if (!text)
            continue;
        for (const TVKMarkdown::TextRun &run : text->runs()) {
            if (run.attributes && run.attributes->link)
                FUZZ_CHECK(allowedLink(*run.attributes->link));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // List markers are measured with font metrics, which need the application's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto [seed, body] = Fuzz::seedAndBody(data, size);
    const QString text = QString::fromUtf8(body);
    const TVKMarkdown::MarkdownCompiler compiler({});
    const TVKMarkdown::MarkdownOptions options;
    TVKMarkdown::StreamingMarkdownCompiler streaming(compiler, options);
    // Splits are taken in characters of the text, as the reply grows by characters.
    const QByteArray shape(text.size(), 'x');
    qsizetype length = 0;
    for (const QByteArrayView piece : Fuzz::pieces(shape, seed)) {
        length += piece.size();
        const QString prefix = text.first(length);
        const TVKMarkdown::MarkdownItems streamed = streaming.update(prefix).items();
        FUZZ_CHECK(streamed == compiler.result(prefix, options).items());
        checkLinks(streamed);
    }
    const TVKMarkdown::MarkdownItems finished = streaming.finish(text).items();
    FUZZ_CHECK(finished == compiler.result(text, options).items());
    checkLinks(finished);
    return 0;
}
