pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Styleguide

// A yes/no confirmation: "Yes" (destructive) confirms, "No" only closes. Open it with open().
Dialog {
    id: root

    signal confirmed()

    component Choice: Button {
        id: choice
        property color textColor
        width: root.width / 2
        height: 44
        flat: true
        contentItem: Text {
            text: choice.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: choice.textColor
            font.pixelSize: Typography.body
            font.weight: choice.font.weight
        }
    }

    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 64 : 270, 270)
    padding: 0

    background: Rectangle {
        radius: 14
        color: Scheme.colors.elevatedBackground
        border.color: Scheme.colors.inputMessageBorder
    }

    header: Text {
        topPadding: 20
        leftPadding: 16
        rightPadding: 16
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Scheme.colors.label
        font.pixelSize: Typography.headline
        font.weight: Font.DemiBold
    }

    footer: Column {
        topPadding: 18

        Rectangle {
            width: root.width
            height: 1
            color: Scheme.colors.inputMessageBorder
        }
        Row {
            Choice {
                objectName: "yes"
                text: qsTr("Yes")
                textColor: Scheme.colors.systemRed
                onClicked: {
                    root.close()
                    root.confirmed()
                }
            }
            Choice {
                objectName: "no"
                text: qsTr("No")
                textColor: Scheme.colors.accentColor
                font.weight: Font.DemiBold
                onClicked: root.close()
            }
        }
    }
}
