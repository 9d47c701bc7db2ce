// Runs one fuzz target over stored inputs without a fuzzing engine: `fuzz_replay TARGET PATH...`
// replays every file named, and every file of every folder named, once, in name order. A failed
// invariant aborts, so the test fails.
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void replay(const FuzzTarget &target, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::abort();
    }
    const QByteArray bytes = file.readAll();
    target.testOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

const FuzzTarget *targetNamed(const char *name) {
    const auto targets = fuzzTargets();
    const auto found = std::find_if(targets.begin(), targets.end(), [name](const FuzzTarget &target) {
        return std::strcmp(target.name, name) == 0;
    });
    return found == targets.end() ? nullptr : &*found;
}

} // namespace

int main(int argc, char **argv) {
    const FuzzTarget *target = argc > 1 ? targetNamed(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: %s TARGET PATH...\ntargets:", argv[0]);
        for (const FuzzTarget &each : fuzzTargets())
            std::fprintf(stderr, " %s", each.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target's initializer sees the arguments as libFuzzer would pass them: the program, then the
    // inputs.
    argv[1] = argv[0];
    --argc;
    ++argv;
    if (target->initialize)
        target->initialize(&argc, &argv);
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo info(QString::fromLocal8Bit(argv[i]));
        if (!info.isDir()) {
            replay(*target, info.filePath());
            ++count;
            continue;
        }
        for (const QFileInfo &entry : QDir(info.filePath()).entryInfoList(QDir::Files, QDir::Name)) {
            replay(*target, entry.filePath());
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", count);
    return 0;
}
