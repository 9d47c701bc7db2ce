// The ask's standard input as its terminal reads it: a line at a time up to a small limit, each a
// prompt or answer, or a yes or no. The first byte chooses the kinds of the questions asked in turn,
// the rest is the input. Invariants: a text answer is its line decoded, and the lines with their line
// breaks are exactly the bytes read; a yes-or-no answer is "true" or "false" for a line that says so;
// a line over the limit is refused with AskInputError once the limit and one byte more were read, so
// an input without line breaks never fills memory; the end of the input dismisses the question.
#include "FuzzSupport.h"

#include "VantrelApp/Intents/AskTerminal.h"

#include <cstdio>

namespace {

using Kind = Platform::Intents::IntentParameter::Kind;

// Small, so that the fuzzer reaches it.
constexpr qsizetype maxInput = 64;

// Reads the terminal's next question from in, starting at offset, and checks the answer against the
// bytes; the offset after it, or nothing once the questions end.
std::optional<long> checkQuestion(const VantrelApp::AskTerminal &terminal, FILE *in, QByteArrayView input,
                                  Kind kind, long offset) {
    std::optional<QString> answer;
    try {
        answer = terminal.ask(kind, QStringLiteral("?"));
    } catch (const VantrelApp::AskInputError &) {
        // The refused line is the last one read: the limit and one byte more, none a line break.
        const QByteArrayView refused = input.first(std::ftell(in)).last(maxInput + 1);
        FUZZ_CHECK(!refused.contains('\n'));
        return std::nullopt;
    }
    const long end = std::ftell(in);
    if (!answer) {
        FUZZ_CHECK(std::feof(in));
        return std::nullopt;
    }
    // The line answered: the last one read, with the line break it ends with, if any.
    QByteArrayView read = input.sliced(offset, end - offset);
    if (read.endsWith('\n'))
        read.chop(1);
    const QByteArrayView line = read.sliced(read.lastIndexOf('\n') + 1);
    FUZZ_CHECK(line.size() <= maxInput);
    if (kind == Kind::text) {
        FUZZ_CHECK(line.size() == read.size());
        FUZZ_CHECK(*answer == QString::fromUtf8(line));
        return end;
    }
    const QString said = QString::fromUtf8(line).trimmed().toLower();
    const bool yes = said == QLatin1String("y") || said == QLatin1String("yes");
    const bool no = said == QLatin1String("n") || said == QLatin1String("no");
    FUZZ_CHECK((yes && *answer == QLatin1String("true")) || (no && *answer == QLatin1String("false")));
    return end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t kinds = data[0];
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    FILE *in = fmemopen(const_cast<char *>(input.data()), size_t(input.size()), "r");
    FILE *sink = std::fopen("/dev/null", "w");
    FUZZ_CHECK(in && sink);
    const VantrelApp::AskTerminal terminal(in, sink, sink, maxInput);
    std::optional<long> offset = 0;
    for (int question = 0; offset; ++question) {
        const Kind kind = (kinds >> (question % 8)) & 1 ? Kind::boolean : Kind::text;
        offset = checkQuestion(terminal, in, input, kind, *offset);
    }
    std::fclose(in);
    std::fclose(sink);
    return 0;
}
