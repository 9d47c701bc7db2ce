/*
 * Turns the current Markdown item into menu entries and drags. The item arrives through
 * setItemData() or from a followed source, and both write the same item_, so the later write wins.
 * entries() picks a builder by the item's kind and keeps the result in built_, which trigger()
 * indexes, so an index is only meaningful for the latest entries() call. A changed input emits
 * inputChanged but leaves built_ alone until entries() runs again.
 */
#include "TVKMarkdown/Views/MarkdownItemActions.h"

#include "TVKMarkdown/Views/DragToApps.h"
#include "TVKMarkdown/Views/ImageSharer.h"
#include "TVKMarkdown/Views/LinkPolicy.h"

#include <QClipboard>
#include <QGuiApplication>

namespace TVKMarkdown {

MarkdownItemActions::MarkdownItemActions(QObject *parent)
    : QObject(parent) {}

QVariant MarkdownItemActions::itemData() const {
    return item_ ? QVariant::fromValue(*item_) : QVariant();
}

void MarkdownItemActions::setItemData(const QVariant &data) {
    item_ = data.canConvert<MarkdownItem>() ? std::optional(data.value<MarkdownItem>()) : std::nullopt;
    emit inputChanged();
}

void MarkdownItemActions::setSource(MarkdownItemSource *source) {
    if (source == source_)
        return;
    // Later changes of the old source would otherwise overwrite the new one's item.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    // Reads source_ at the time of the call, so setting a null source clears item_, even one that
    // setItemData() put there.
    const auto take = [this] {
        item_ = source_ ? std::optional(source_->item()) : std::nullopt;
        emit inputChanged();
    };
    if (source_)
        connect(source_, &MarkdownItemSource::itemChanged, this, take);
    // The connection reports only later changes; the item the source already holds is taken here.
    take();
}

void MarkdownItemActions::setView(MarkdownViewModel *view) {
    view_ = view;
    emit inputChanged();
}

QVariantList MarkdownItemActions::entries() {
    // Cleared first, so an item that matches no branch, such as a text, or an image without its
    // view, gives an empty list.
    built_.clear();
    if (item_ && std::holds_alternative<MarkdownCode>(item_->value) && view_)
        built_ = callerEntries(item_, view_->contextMenuActions());
    else if (item_ && std::holds_alternative<MarkdownTable>(item_->value))
        built_ = tableEntries(std::get<MarkdownTable>(item_->value));
    else if (item_ && std::holds_alternative<MarkdownImage>(item_->value) && imageView_)
        built_ = imageEntries();
    QVariantList list;
    for (const auto &entry : built_)
        list.append(
            QVariantMap{{QStringLiteral("title"), entry.title}, {QStringLiteral("icon"), entry.icon}});
    return list;
}

void MarkdownItemActions::trigger(int index) {
    // With two entries built, 0 and 1 run and 2 is ignored, as is an index left from a longer
    // menu.
    if (index < 0 || index >= built_.size())
        return;
    // The entry may replace this view's item or destroy the view: run a copy.
    const auto run = built_.at(index).trigger;
    run();
}

QList<MenuEntry> MarkdownItemActions::imageEntries() const {
    const QPointer<MarkdownImageView> view = imageView_;
    if (!view->image().isNull()) {
        // Copy holds the image itself and works after the view is gone; Save goes through the view
        // and does nothing once it is destroyed.
        QList<MenuEntry> entries{{QStringLiteral("Copy"), QStringLiteral("doc.on.doc"),
                                  [image = view->image()] { QGuiApplication::clipboard()->setImage(image); }},
                                 {QStringLiteral("Save to Pictures"), QStringLiteral("photo"), [view] {
                                      if (view)
                                          view->saveToPictures();
                                  }}};
        // The image of the moment the menu was built, converted for the view's URL when chosen.
        if (ImageSharer share = imageSharerOf(view))
            entries.append({QStringLiteral("Share"), QStringLiteral("square.and.arrow.up"),
                            [view, image = view->image(), share = std::move(share)] {
                                if (view)
                                    share(imageForExport(image, view->url()), view);
                            }});
        return entries;
    }
    if (view->url().isEmpty())
        return {};
    // The reply named this URL: the link policy decides, as for any link in it.
    return {{QStringLiteral("Open in Browser"), QStringLiteral("safari"),
             [url = view->url(), policy = LinkPolicy::of(view)] {
                 // The URL and policy were captured when the menu was built, so the view is not
                 // needed here.
                 if (policy)
                     policy->open(url);
             }}};
}

bool MarkdownItemActions::startDrag() {
    // An image item is dragged as a picture or not at all; it does not fall back to text.
    if (item_ && std::holds_alternative<MarkdownImage>(item_->value)) {
        if (!imageView_ || imageView_->image().isNull())
            return false;
        dragToApps(imageForExport(imageView_->image(), imageView_->url()));
        return true;
    }
    const QString text = dragText(item_);
    if (text.isEmpty())
        return false;
    dragToApps(text);
    return true;
}

} // namespace TVKMarkdown
