// A date section's header: its title upper-cased in the user's locale, small and rounded.
import QtQuick
import Styleguide

Item {
    id: header

    required property string section

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: label.implicitHeight + 20

    Text {
        id: label
        objectName: "sectionTitle"
        anchors { left: parent.left; right: parent.right; top: parent.top
                  leftMargin: 32; rightMargin: 32; topMargin: 10 }
        text: header.section.toLocaleUpperCase(Qt.locale())
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Scheme.colors.secondaryLabel
        font.pixelSize: Typography.caption1
        font.weight: Font.DemiBold
    }
}
