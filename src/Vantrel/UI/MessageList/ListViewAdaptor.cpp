/*
 * Reaches a ListView through its meta-object: setItem looks the members up by name once, and the
 * reads and calls then use the stored handles. The list is held by a guarded pointer, so after its
 * destruction reads give zeros or null and requests do nothing.
 */
#include "Vantrel/UI/MessageList/ListViewAdaptor.h"

namespace Vantrel {

namespace {
// ListView.Beginning, of the list's position modes.
constexpr int positionAtBeginning = 0;

// A name the type lacks gives index -1 and so an invalid property, which reads as zero later
// instead of failing here.
QMetaProperty propertyOf(const QMetaObject *type, const char *name) {
    return type->property(type->indexOfProperty(name));
}

// The signature has to be in Qt's normalised form, without spaces, or the lookup finds nothing.
QMetaMethod methodOf(const QMetaObject *type, const char *signature) {
    return type->method(type->indexOfMethod(signature));
}
} // namespace

void ListViewAdaptor::setItem(QQuickItem *item) {
    if (item_ == item)
        return;
    item_ = item;
    // Handles belong to the class of the item they came from, so the old ones go before a new item
    // is searched.
    members_ = {};
    if (item) {
        const QMetaObject *type = item->metaObject();
        members_ = {propertyOf(type, "count"),         propertyOf(type, "contentY"),
                    propertyOf(type, "contentHeight"), propertyOf(type, "originY"),
                    propertyOf(type, "topMargin"),     propertyOf(type, "bottomMargin"),
                    methodOf(type, "forceLayout()"),   methodOf(type, "positionViewAtIndex(int,int)"),
                    methodOf(type, "itemAtIndex(int)")};
        // A plain Flickable has the margins but neither of the two methods, so it stops here in
        // builds with assertions.
        Q_ASSERT_X(members_.bottomMargin.isValid() && members_.positionViewAtIndex.isValid() &&
                       members_.itemAtIndex.isValid(),
                   "ListViewAdaptor", "the item is no ListView");
    }
    emit itemChanged();
}

void ListViewAdaptor::setModel(QAbstractItemModel *model) {
    if (model_ == model)
        return;
    model_ = model;
    emit modelChanged();
}

ListViewAdaptor::Values ListViewAdaptor::values() const {
    if (!item_)
        return {};
    const auto read = [this](const QMetaProperty &property) { return property.read(item_.data()); };
    return {read(members_.count).toInt(),
            read(members_.contentY).toDouble(),
            read(members_.contentHeight).toDouble(),
            read(members_.originY).toDouble(),
            read(members_.topMargin).toDouble(),
            read(members_.bottomMargin).toDouble()};
}

// The direct connection runs the layout inside this call, so values() read next already reflect
// it.
void ListViewAdaptor::layOut() {
    if (item_)
        members_.forceLayout.invoke(item_.data(), Qt::DirectConnection);
}

void ListViewAdaptor::setContentY(double contentY) {
    if (item_)
        members_.contentY.write(item_.data(), contentY);
}

void ListViewAdaptor::positionAtStart(int index) {
    if (item_)
        members_.positionViewAtIndex.invoke(item_.data(), Qt::DirectConnection, Q_ARG(int, index),
                                            Q_ARG(int, positionAtBeginning));
}

// The result starts as null and stays so when there is no list or the call fails.
QQuickItem *ListViewAdaptor::itemAt(int index) const {
    QQuickItem *found = nullptr;
    if (item_)
        members_.itemAtIndex.invoke(item_.data(), Qt::DirectConnection, Q_RETURN_ARG(QQuickItem *, found),
                                    Q_ARG(int, index));
    return found;
}

} // namespace Vantrel
