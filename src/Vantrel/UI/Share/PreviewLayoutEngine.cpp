/*
 * Finds a scale at which a stack of measured rows fits the bounds, and the frames at that scale.
 * layout() calls scale(), which tries widths through sizes(); sizes() calls the measure callback
 * for ids not cached at that width.
 */
#include "Vantrel/UI/Share/PreviewLayoutEngine.h"

#include <QtMath>

#include <algorithm>

namespace Vantrel {

// Centres a stack that fits and squeezes a taller one in proportion. Heights 100 and 300 in 600
// span 100 to 200 and 200 to 500; in 200 they span 0 to 50 and 50 to 200.
QList<QRectF> compressionLayout(const QList<QSizeF> &sizes, qreal height) {
    qreal total = 0;
    for (const QSizeF &size : sizes)
        total += size.height();
    const qreal used = total < height ? total : height;
    const qreal top = (height - used) * 0.5;
    // Avoids dividing by zero for an empty or flat stack.
    const qreal divisor = std::max<qreal>(total, 1);
    QList<QRectF> frames;
    frames.reserve(sizes.size());
    qreal running = 0;
    for (const QSizeF &size : sizes) {
        const qreal y = top + used * (running / divisor);
        running += size.height();
        const qreal y2 = top + used * (running / divisor);
        frames.append(QRectF(0, y, size.width(), std::min(size.height(), y2 - y)));
    }
    return frames;
}

PreviewLayoutEngine::PreviewLayoutEngine(Measure measure)
    : measure_(std::move(measure)) {}

void PreviewLayoutEngine::setMessageIds(QStringList ids) {
    ids_ = std::move(ids);
    cachedSizes_.clear();
    scale_.reset();
}

QList<QSizeF> PreviewLayoutEngine::sizes(qreal width) {
    // The cache holds sizes for one width at a time.
    if (qAbs(width - sizeWidth_) > 0.5)
        cachedSizes_.clear();
    QList<QSizeF> result;
    result.reserve(ids_.size());
    for (qsizetype i = 0; i < ids_.size(); ++i) {
        auto cached = cachedSizes_.constFind(ids_.at(i));
        if (cached == cachedSizes_.constEnd())
            cached = cachedSizes_.insert(ids_.at(i), measure_(i, width));
        result.append(*cached);
    }
    sizeWidth_ = width;
    return result;
}

qreal PreviewLayoutEngine::scale(const QSizeF &bounds) {
    if (scale_ && qAbs(bounds.width() - scaleWidth_) < 0.5)
        return *scale_;
    qreal s = 1.0;
    for (int attempt = 0; attempt < maxScaleTries; ++attempt) {
        qreal total = 0;
        // A smaller scale means wider rows and more height: bounds of 300 by 400 at 0.5 measure
        // rows at 600 and accept a total below 800.5. If the tries run out, compressionLayout()
        // squeezes what is left over.
        for (const QSizeF &size : sizes(bounds.width() / s))
            total += size.height();
        if (total < bounds.height() / s + 0.5)
            break;
        s *= scaleStep;
    }
    scale_ = s;
    scaleWidth_ = bounds.width();
    return s;
}

std::optional<PreviewLayoutEngine::Layout> PreviewLayoutEngine::layout(const QSizeF &bounds) {
    // Written as a negation so that a NaN width is refused too.
    if (!(bounds.width() > 0) || ids_.isEmpty())
        return std::nullopt;
    Layout result;
    result.scale = scale(bounds);
    result.virtualSize = bounds / result.scale;
    result.frames = compressionLayout(sizes(result.virtualSize.width()), result.virtualSize.height());
    return result;
}

} // namespace Vantrel
