#pragma once
// The menu and drag of one item view, for QML: entries() builds the menu of the moment (an empty
// list means no menu at all), trigger() runs the chosen entry with the item captured when the menu
// was built, startDrag() carries the item's text to other apps. Main thread.
#include "TVKMarkdown/Views/ItemMenus.h"
#include "TVKMarkdown/Views/MarkdownImageView.h"
#include "TVKMarkdown/Views/MarkdownItemSource.h"
#include "TVKMarkdown/Views/MarkdownViewModel.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace TVKMarkdown {

class MarkdownItemActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant itemData READ itemData WRITE setItemData NOTIFY inputChanged)
    // Or the item of a row, followed here in C++: a binding to the source's itemData would wrap a
    // streamed item in a new script value on every update.
    Q_PROPERTY(TVKMarkdown::MarkdownItemSource *source READ source WRITE setSource NOTIFY inputChanged)
    Q_PROPERTY(TVKMarkdown::MarkdownViewModel *view READ view WRITE setView NOTIFY inputChanged)
    // An image item's picture: its entries depend on whether it shows an image.
    Q_PROPERTY(TVKMarkdown::MarkdownImageView *imageView MEMBER imageView_ NOTIFY inputChanged)

public:
    explicit MarkdownItemActions(QObject *parent = nullptr);

    QVariant itemData() const;
    // An invalid value leaves the view without an item: it offers nothing.
    void setItemData(const QVariant &data);
    MarkdownItemSource *source() const { return source_; }
    void setSource(MarkdownItemSource *source);
    MarkdownViewModel *view() const { return view_; }
    void setView(MarkdownViewModel *view);

    // The entries as {title, icon} maps, in order.
    Q_INVOKABLE QVariantList entries();
    Q_INVOKABLE void trigger(int index);
    // False when the item gives nothing to drag.
    Q_INVOKABLE bool startDrag();

signals:
    void inputChanged();

private:
    QList<MenuEntry> imageEntries() const;

    std::optional<MarkdownItem> item_;
    QPointer<MarkdownItemSource> source_;
    QPointer<MarkdownViewModel> view_;
    QPointer<MarkdownImageView> imageView_;
    QList<MenuEntry> built_;
};

} // namespace TVKMarkdown
