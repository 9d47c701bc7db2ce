#include "TVKMarkdown/Views/MarkdownItemSource.h"

namespace TVKMarkdown {

MarkdownItemSource::MarkdownItemSource(QObject *parent)
    : QObject(parent) {}

void MarkdownItemSource::setModel(MarkdownItemsModel *model) {
    if (model == model_)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_)
        connect(model_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    if (row_ >= topLeft.row() && row_ <= bottomRight.row())
                        read();
                });
    emit inputChanged();
    read();
}

void MarkdownItemSource::setRow(int row) {
    if (row == row_)
        return;
    row_ = row;
    emit inputChanged();
    read();
}

void MarkdownItemSource::read() {
    const MarkdownItems *items = model_ ? &model_->items() : nullptr;
    MarkdownItem item = items && row_ >= 0 && row_ < items->size() ? items->at(row_) : MarkdownItem();
    if (item == item_)
        return;
    item_ = std::move(item);
    emit itemChanged();
}

} // namespace TVKMarkdown
