#pragma once
// How a shared picture fits its messages into the card: each message is measured at a virtual width
// (the card's width over the scale), the scale shrinks by 0.85 a step until the stack fits the card's
// height (at most 16 tries, after which the picture is as small as the last step made it), and a
// stack that still does not fit is squeezed, each message keeping a band proportional to its height.
// Measuring a message means laying out its view, which is dear: sizes are kept by message id for one
// measuring width (a move of 0.5 or less keeps them) and the chosen scale for one card width (a move
// of less than 0.5 keeps it); new messages drop both. Pure; measuring goes through a callback.
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace Vantrel {

// Frames of views with the given natural sizes in the available height: a stack that fits keeps its
// heights and is centred; a taller one is scaled into the height, the frames tiling it without gaps.
QList<QRectF> compressionLayout(const QList<QSizeF> &sizes, qreal height);

class PreviewLayoutEngine {
public:
    static constexpr qreal scaleStep = 0.85;
    static constexpr int maxScaleTries = 16;

    // The natural size of the message at index when laid out at width.
    using Measure = std::function<QSizeF(qsizetype index, qreal width)>;

    struct Layout {
        qreal scale = 1;
        QSizeF virtualSize; // the card's size over the scale: where the frames lie
        QList<QRectF> frames;
    };

    explicit PreviewLayoutEngine(Measure measure);

    // The messages shown, by id, oldest first; drops every measured size and the scale.
    void setMessageIds(QStringList ids);
    const QStringList &messageIds() const { return ids_; }

    // Sizes of all messages at width, in order, from the cache where valid.
    QList<QSizeF> sizes(qreal width);
    // The scale for a card of this size.
    qreal scale(const QSizeF &bounds);
    // Nothing for a card without width or without messages.
    std::optional<Layout> layout(const QSizeF &bounds);

private:
    Measure measure_;
    QStringList ids_;
    QHash<QString, QSizeF> cachedSizes_;
    qreal sizeWidth_ = 0;
    std::optional<qreal> scale_;
    qreal scaleWidth_ = 0;
};

} // namespace Vantrel
