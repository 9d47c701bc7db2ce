// Image bytes from the network, as the image loader decodes them: raster images through Qt's image
// readers under a pixel cap, and plug-in logos drawn from vector documents. The first byte picks the
// decoder and its cap or box, the rest is the body. Invariants: an image or ImageLoadError and
// nothing else; a raster image holds at most the cap's pixels and a logo fits its box, so what a
// body may cost in memory is bounded before it is decoded (and in time: a JPEG of more scans than
// encoders write, each a pass over the image, is refused).
#include "FuzzSupport.h"

#include "TVKMarkdown/Views/ImageLoader.h"
#include "TVKMarkdown/Views/VectorLogo.h"

#include <QGuiApplication>

#include <cmath>

namespace {

using TVKMarkdown::ImageLoadError;

// From a single pixel to the loader's own cap.
constexpr qint64 pixelCaps[] = {1, 64, 4096, 1 << 16, 1 << 20, TVKMarkdown::ImageLoader::Limits{}.maxPixels};

void checkRaster(const QByteArray &bytes, qint64 maxPixels) {
    QImage image;
    try {
        image = TVKMarkdown::ImageLoader::decode(bytes, maxPixels);
    } catch (const ImageLoadError &e) {
        FUZZ_CHECK(e.kind() == ImageLoadError::Kind::NotAnImage ||
                   e.kind() == ImageLoadError::Kind::TooManyPixels ||
                   e.kind() == ImageLoadError::Kind::TooManyScans);
        return;
    }
    FUZZ_CHECK(!image.isNull());
    FUZZ_CHECK(qint64(image.width()) * image.height() <= maxPixels);
}

void checkLogo(const QByteArray &bytes, QSize box, qreal devicePixelRatio) {
    QImage image;
    try {
        image = TVKMarkdown::VectorLogo::rasterise(bytes, box, devicePixelRatio);
    } catch (const ImageLoadError &e) {
        FUZZ_CHECK(e.kind() == ImageLoadError::Kind::NotAnImage ||
                   e.kind() == ImageLoadError::Kind::ExternalReference);
        return;
    }
    FUZZ_CHECK(!image.isNull());
    FUZZ_CHECK(image.width() <= std::ceil(box.width() * devicePixelRatio) &&
               image.height() <= std::ceil(box.height() * devicePixelRatio));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    // A logo may hold text, which needs the fonts of a GUI application.
    new QGuiApplication(*argc, *argv);
    // Every damaged body makes the decoders complain; millions of lines would slow the fuzzer down.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto input = Fuzz::choiceAndBody(data, size);
    if (!input)
        return 0;
    const QByteArray bytes = input->second.toByteArray();
    const uint8_t choice = input->first;
    if (choice % 8 < std::size(pixelCaps))
        checkRaster(bytes, pixelCaps[choice % 8]);
    else
        checkLogo(bytes, QSize(1 + (choice >> 3) % 64, 1 + (choice >> 5) * 8), 1 + (choice >> 7));
    return 0;
}
