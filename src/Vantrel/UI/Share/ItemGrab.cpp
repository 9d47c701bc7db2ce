#include "Vantrel/UI/Share/ItemGrab.h"

#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSharedPointer>
#include <QtMath>

namespace Vantrel {
namespace {

// Keeps a grab until Qt is done with it: until it has rendered and said so, or its window went.
class RunningGrab : public QObject {
public:
    RunningGrab(QSharedPointer<QQuickItemGrabResult> result, QQuickWindow *window)
        : result_(std::move(result)) {
        connect(result_.data(), &QQuickItemGrabResult::ready, this, &QObject::deleteLater);
        connect(window, &QObject::destroyed, this, &QObject::deleteLater);
    }
    QQuickItemGrabResult *result() const { return result_.data(); }

private:
    QSharedPointer<QQuickItemGrabResult> result_;
};

} // namespace

ItemGrab::ItemGrab(QObject *parent)
    : QObject(parent) {}

qreal ItemGrab::scaleFor(QSizeF size, qreal ratio, qreal minimumScale) {
    const qreal scale = qMax(ratio, minimumScale);
    const qreal pixels = size.width() * size.height() * scale * scale;
    return pixels > maximumPixels ? qSqrt(maximumPixels / (size.width() * size.height())) : scale;
}

bool ItemGrab::grab(QQuickItem *item) {
    letGo();
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window || item->width() <= 0 || item->height() <= 0)
        return false;
    const qreal scale = scaleFor(item->size(), window->devicePixelRatio(), minimumScale_);
    const QSize size(qCeil(item->width() * scale), qCeil(item->height() * scale));
    if (size.isEmpty())
        return false;
    QSharedPointer<QQuickItemGrabResult> result = item->grabToImage(size);
    if (!result)
        return false;
    QQuickItemGrabResult *grab = result.data();
    running_ = new RunningGrab(std::move(result), window);
    connect(grab, &QQuickItemGrabResult::ready, this, [this, grab] {
        running_ = nullptr;
        emit grabbed(grab->image());
    });
    return true;
}

void ItemGrab::letGo() {
    if (auto *running = static_cast<RunningGrab *>(running_.data()))
        disconnect(running->result(), nullptr, this, nullptr);
    running_ = nullptr;
}

} // namespace Vantrel
