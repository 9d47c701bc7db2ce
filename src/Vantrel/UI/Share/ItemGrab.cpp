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

bool ItemGrab::grab(QQuickItem *item) {
    letGo();
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    const qreal ratio = window->devicePixelRatio();
    const QSize size(qCeil(item->width() * ratio), qCeil(item->height() * ratio));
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
