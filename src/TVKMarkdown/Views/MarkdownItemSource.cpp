/*
 * Keeps a copy of one model row's item and emits itemChanged only when that copy differs; a row
 * outside the model, or a model already destroyed, gives a default item.
 */
#include "TVKMarkdown/Views/MarkdownItemSource.h"

namespace TVKMarkdown {

MarkdownItemSource::MarkdownItemSource(const MarkdownItemsModel *model, int row, QObject *parent)
    : QObject(parent)
    , model_(model)
    , row_(row) {
    refresh();
}

void MarkdownItemSource::setRow(int row) {
    if (row == row_)
        return;
    row_ = row;
    refresh();
}

void MarkdownItemSource::refresh() {
    const MarkdownItems *items = model_ ? &model_->items() : nullptr;
    MarkdownItem item = items && row_ >= 0 && row_ < items->size() ? items->at(row_) : MarkdownItem();
    if (item == item_)
        return;
    item_ = std::move(item);
    emit itemChanged();
}

} // namespace TVKMarkdown
