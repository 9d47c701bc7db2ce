#include "Vantrel/UI/Share/ItemGrab.h"

#include "Styleguide/PictureScale.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSharedPointer>
#include <QtMath>

#include <memory>

namespace Vantrel {
namespace {

// An item lent to a stage for a grab, enlarged to the picture's scale in the scene, and given back
// as it was when the grab ends. The stage is never drawn in the window (a grab leaves out the
// grabbed item's own opacity).
class Staging {
public:
    Staging(QQuickItem *item, QQuickWindow *window, QSize size, qreal scale)
        : item_(item)
        , parent_(item->parentItem())
        , stage_(new QQuickItem(window->contentItem()))
        , position_(item->position())
        , scale_(item->scale())
        , origin_(item->transformOrigin())
        , picture_(scale) {
        const QList<QQuickItem *> siblings = parent_ ? parent_->childItems() : QList<QQuickItem *>();
        const qsizetype at = siblings.indexOf(item);
        if (at >= 0 && at + 1 < siblings.size())
            next_ = siblings.at(at + 1);
        stage_->setOpacity(0);
        stage_->setSize(size);
        item->setParentItem(stage_);
        item->setPosition({});
        item->setTransformOrigin(QQuickItem::TopLeft);
        item->setScale(scale);
    }
    ~Staging() {
        if (item_) {
            item_->setScale(scale_);
            item_->setTransformOrigin(origin_);
            item_->setParentItem(parent_);
            item_->setPosition(position_);
            if (next_ && next_->parentItem() == parent_)
                item_->stackBefore(next_);
        }
        delete stage_.data();
    }
    Staging(const Staging &) = delete;
    Staging &operator=(const Staging &) = delete;
    QQuickItem *stage() const { return stage_; }

private:
    QPointer<QQuickItem> item_, parent_, next_;
    QPointer<QQuickItem> stage_;
    QPointF position_;
    qreal scale_;
    QQuickItem::TransformOrigin origin_;
    Styleguide::PictureScale::Rendering picture_;
};

// Keeps a grab until Qt is done with it: until it has rendered and said so, or its window went. The
// staged item goes back as soon as the grab has rendered.
class RunningGrab : public QObject {
public:
    RunningGrab(QSharedPointer<QQuickItemGrabResult> result, QQuickWindow *window,
                std::unique_ptr<Staging> staging)
        : result_(std::move(result))
        , staging_(std::move(staging)) {
        connect(result_.data(), &QQuickItemGrabResult::ready, this, [this] {
            staging_.reset();
            deleteLater();
        });
        connect(window, &QObject::destroyed, this, &QObject::deleteLater);
    }
    QQuickItemGrabResult *result() const { return result_.data(); }
    // Gives the staged item back now: the grab then renders an empty stage, for nobody.
    void endStaging() { staging_.reset(); }

private:
    QSharedPointer<QQuickItemGrabResult> result_;
    std::unique_ptr<Staging> staging_;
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
    // Qt's software layer paints an item at a scale through its painter but decides which pixels an
    // opaque rectangle covers in the item's own units, rounded to whole ones: at a scale of 3 a
    // table's hairline claimed pixel rows it never painted, and those kept whatever memory the picture
    // was made in. There the item is enlarged in the scene instead, and its stage rendered one to one.
    std::unique_ptr<Staging> staging;
    if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        staging = std::make_unique<Staging>(item, window, size, scale);
    QSharedPointer<QQuickItemGrabResult> result =
        staging ? staging->stage()->grabToImage(size) : item->grabToImage(size);
    if (!result)
        return false;
    QQuickItemGrabResult *grab = result.data();
    running_ = new RunningGrab(std::move(result), window, std::move(staging));
    connect(grab, &QQuickItemGrabResult::ready, this, [this, grab] {
        running_ = nullptr;
        emit grabbed(grab->image());
    });
    return true;
}

void ItemGrab::letGo() {
    if (auto *running = static_cast<RunningGrab *>(running_.data())) {
        disconnect(running->result(), nullptr, this, nullptr);
        running->endStaging();
    }
    running_ = nullptr;
}

} // namespace Vantrel
