pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Styleguide
import Vantrel

// The follow-up prompts above the composer: a close button and one rounded button per suggestion in
// a row that scrolls sideways without indicators. The views come in one after the other from 20 to
// the right, the close button first; the model plays a soft impact for each. The close button fades
// and drops the row for 0.35 s before the list goes. The strip stands on the screen's background.
Item {
    id: root

    required property SuggestionStripModel model

    visible: model.texts.length > 0
    implicitHeight: 44

    // The list runs under the strip: it hides what scrolls there, between and under its buttons.
    Rectangle {
        objectName: "stripBackground"
        anchors.fill: parent
        color: Scheme.colors.appBackground
    }

    Flickable {
        id: row
        anchors.fill: parent
        contentWidth: content.width + 16
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        transform: Translate { id: drop; y: 0 }

        Row {
            id: content
            x: 6
            height: parent.height
            spacing: 7

            AbstractButton {
                id: closeButton
                objectName: "hideSuggestions"
                width: 30
                height: parent.height
                Accessible.name: qsTr("Hide Suggestions")
                contentItem: Item {
                    SymbolIcon {
                        anchors.centerIn: parent
                        name: "xmark.circle.fill"
                        size: 20
                        color: Scheme.colors.secondaryLabel
                    }
                }
                onClicked: {
                    root.model.close()
                    closing.start()
                }
                // The first view to come in, with no delay, on every new list.
                opacity: 0
                transform: Translate { id: closeShift; x: 20 }
                ParallelAnimation {
                    id: closeEntrance
                    running: true
                    NumberAnimation { target: closeButton; property: "opacity"; from: 0; to: 1; duration: 1000; easing.type: Easing.OutCubic }
                    NumberAnimation { target: closeShift; property: "x"; from: 20; to: 0; duration: 1000; easing.type: Easing.OutCubic }
                }
                Connections {
                    target: root.model
                    function onSuggestionsChanged() { closeEntrance.restart() }
                }
            }

            Repeater {
                model: root.model.texts
                delegate: AbstractButton {
                    id: suggestion
                    required property int index
                    required property string modelData
                    objectName: "suggestion" + index
                    anchors.bottom: parent ? parent.bottom : undefined
                    height: content.height
                    width: root.model.buttonWidth(Math.min(label.implicitWidth + 20,
                                                           root.model.offeredWidth(root.width)))
                    opacity: 0
                    // The items inside name each other by id, which makes this assignment immediate instead
                    // of deferred; the content is always ours, so only the deferral is lost.
                    contentItem: Text { // qmllint disable deferred-property-id
                        id: label
                        text: suggestion.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Typography.footnote
                        color: Scheme.colors.appForeground
                        opacity: 0.7
                    }
                    background: Rectangle {
                        radius: 13
                        color: Scheme.colors.backgroundInputDeselected
                    }
                    onClicked: root.model.tap(index)
                    // Each comes in 0.1 s after the one before it, the close button first.
                    transform: Translate { id: shift; x: 20 }
                    SequentialAnimation {
                        running: true
                        PauseAnimation { duration: root.model.entranceDelay(suggestion.index + 1) }
                        ParallelAnimation {
                            NumberAnimation { target: suggestion; property: "opacity"; to: 1; duration: 1000; easing.type: Easing.OutCubic }
                            NumberAnimation { target: shift; property: "x"; to: 0; duration: 1000; easing.type: Easing.OutCubic }
                        }
                    }
                }
            }
        }
    }

    SequentialAnimation {
        id: closing
        ParallelAnimation {
            NumberAnimation { target: row; property: "opacity"; to: 0; duration: root.model.closeMs; easing.type: Easing.OutCubic }
            NumberAnimation { target: drop; property: "y"; to: 8; duration: root.model.closeMs; easing.type: Easing.OutCubic }
        }
        ScriptAction {
            script: {
                drop.y = 0
                row.opacity = 1
                root.model.closeFinished()
            }
        }
    }
}
