#include "Vantrel/UI/MessageList/ListViewAdaptor.h"

#include <utility>

namespace Vantrel {

void ListViewAdaptor::setItem(QQuickItem *item) {
    if (item_ == item)
        return;
    item_ = item;
    emit itemChanged();
}

void ListViewAdaptor::setModel(QAbstractItemModel *model) {
    if (model_ == model)
        return;
    model_ = model;
    emit modelChanged();
}

ListViewAdaptor::Values ListViewAdaptor::values() {
    values_ = {};
    emit valuesRequested();
    return values_;
}

QQuickItem *ListViewAdaptor::itemAt(int index) {
    found_ = nullptr;
    emit itemRequested(index);
    return std::exchange(found_, nullptr);
}

void ListViewAdaptor::answerValues(int count, double contentY, double contentHeight, double originY,
                                   double topMargin, double bottomMargin) {
    values_ = {count, contentY, contentHeight, originY, topMargin, bottomMargin};
}

} // namespace Vantrel
