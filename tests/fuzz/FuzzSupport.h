#pragma once
// The invariant check of the fuzz targets: a broken invariant aborts with its text, which both
// libFuzzer and the replay report as a failure with the input that caused it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>
#include <utility>

namespace Fuzz {

// Cuts bytes into pieces at points that the first two bytes choose (a tiny generator seeded by them),
// so the fuzzer explores the splits of a body as it explores the body. Without a seed, one piece.
inline QList<QByteArrayView> pieces(QByteArrayView bytes, uint16_t seed) {
    QList<QByteArrayView> result;
    uint32_t state = seed;
    while (!bytes.isEmpty()) {
        state = state * 1103515245u + 12345u;
        // Mostly small pieces, so splits fall inside terminators and multi-byte characters; now and
        // then a large one.
        const uint32_t roll = (state >> 16) & 0xff;
        const qsizetype size = seed == 0 ? bytes.size() : roll < 224 ? 1 + roll % 8 : 1 + roll * 4;
        result.append(bytes.first(std::min(size, bytes.size())));
        bytes = bytes.sliced(result.last().size());
    }
    return result;
}

// The seed of pieces() from the first two bytes, and the rest of the input.
inline std::pair<uint16_t, QByteArrayView> seedAndBody(const uint8_t *data, size_t size) {
    const QByteArrayView all(reinterpret_cast<const char *>(data), qsizetype(size));
    if (all.size() < 2)
        return {0, all};
    return {uint16_t((uint8_t(all[0]) << 8) | uint8_t(all[1])), all.sliced(2)};
}

// The first byte, with which a target of several readers picks one, and the rest of the input;
// nothing for an empty input.
inline std::optional<std::pair<uint8_t, QByteArrayView>> choiceAndBody(const uint8_t *data, size_t size) {
    if (size == 0)
        return std::nullopt;
    return std::pair{data[0], QByteArrayView(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1))};
}

} // namespace Fuzz
