// A ListView for the scroll lock's C++ side (ListViewAdaptor): the list, its model and its motion
// bound; the adaptor reads, writes and calls the list itself.
import QtQuick
import Vantrel

ListViewAdaptor {
    required property ListView listView

    item: listView
    model: listView.model
    moving: listView.moving
}
