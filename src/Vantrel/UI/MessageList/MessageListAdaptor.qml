// A ListView for the scroll lock's C++ side (ListViewAdaptor): the list, its model and its motion
// bound, the requests carried out with the list's own properties and functions.
import QtQuick
import Vantrel

ListViewAdaptor {
    id: adaptor

    required property ListView listView

    item: listView
    model: listView.model
    moving: listView.moving

    onValuesRequested: adaptor.answerValues(listView.count, listView.contentY, listView.contentHeight,
                                            listView.originY, listView.topMargin, listView.bottomMargin)
    onLayOutRequested: listView.forceLayout()
    onContentYRequested: y => listView.contentY = y
    onPositionRequested: index => listView.positionViewAtIndex(index, ListView.Beginning)
    onItemRequested: index => adaptor.answerItem(listView.itemAtIndex(index))
}
