import QtQuick

// Placed in a vertical Flickable (or ScrollView's flickable): it bounces only while its content is
// taller than the view, and stops at its bounds otherwise.
Binding {
    required property Flickable flickable

    target: flickable
    property: "boundsBehavior"
    value: flickable.contentHeight > flickable.height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
}
