import QtQuick

// Reports a press on the parent: pressed(true) once when a finger or button goes down, and
// pressed(false) once when it lifts, however far it moved meanwhile. It takes no events from the
// parent's content, which keeps handling them.
Item {
    id: root

    signal pressed(bool down)

    anchors.fill: parent

    PointHandler {
        onActiveChanged: root.pressed(active)
    }
}
