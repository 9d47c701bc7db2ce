// The bar floated over the conversation: the leading area (the configurator of a new chat, and the
// banner card above it), a flexible gap and the capsule with the
// history-off button while history is off and the menu button. Two sets of metrics: the standard
// one and the experimental interface's. The leading area animates for 0.2 s whenever the banner
// changes; other changes of it do not animate.
import QtQuick
import Styleguide
import Vantrel

Item {
    id: bar

    required property ConversationRootViewModel viewModel
    // The top inset of the window; the desktop has none.
    property real topInset: 0
    // Where the configurator presents the model details and the plug-in selection.
    required property PresentationLayer presenter
    property bool compact: true

    readonly property bool experimental: viewModel.experimentalInterface
    readonly property real controlSize: experimental ? 22 : 50
    readonly property real leadingPadding: 16
    readonly property real trailingPadding: experimental ? 8 : 16
    readonly property real minimumGap: experimental ? 4 : 8
    readonly property real topPadding: topInset > 20 ? 1 : 6
    readonly property alias menuButton: menuButton
    readonly property alias historyOffButton: historyOffButton

    signal menuTapped()
    signal historyOffTapped()
    signal tapped()

    implicitHeight: Math.max(leading.height, capsule.height) + topPadding

    TapHandler {
        onTapped: bar.tapped()
    }

    Item {
        id: leading
        objectName: "leadingArea"

        readonly property string animationKey: bar.viewModel.bannerCard.shown ? bar.viewModel.bannerCard.bannerId : ""

        x: bar.leadingPadding
        y: bar.topPadding
        width: capsule.x - bar.minimumGap - x
        height: Math.max(configuratorSlot.height, banner.implicitHeight)
        clip: true

        onAnimationKeyChanged: keyedAnimation.restart()
        NumberAnimation {
            id: keyedAnimation
            target: leading
            property: "opacity"
            from: 0
            to: 1
            duration: 200
            easing.type: Easing.InOutQuad
        }

        // The configurator of a new chat, made while it shows.
        Item {
            id: configuratorSlot
            objectName: "configuratorSlot"
            z: 0
            width: parent.width
            height: bar.viewModel.isNewThread && bar.viewModel.shouldDisplayConfigurator ? bar.controlSize : 0

            Loader {
                id: configurator
                objectName: "configurator"
                anchors.fill: parent
                active: configuratorSlot.height > 0 && bar.viewModel.conversationConfiguratorViewModel !== null
                sourceComponent: ConversationConfigurator {
                    viewModel: bar.viewModel.conversationConfiguratorViewModel // qmllint disable unqualified
                    presenter: bar.presenter // qmllint disable unqualified
                    compact: bar.compact // qmllint disable unqualified
                }
            }
        }
        BannerCard {
            id: banner
            objectName: "banner"
            z: 1
            width: parent.width
            card: bar.viewModel.bannerCard
        }
    }

    Rectangle {
        id: capsule
        objectName: "capsule"
        x: bar.width - bar.trailingPadding - width
        y: bar.topPadding
        width: row.implicitWidth
        height: row.implicitHeight
        radius: 12
        color: Scheme.colors.ultraThinMaterial

        Row {
            id: row
            CapsuleButton {
                id: historyOffButton
                objectName: "historyOffButton"
                visible: !bar.viewModel.historyEnabled
                symbol: "clock.badge.xmark"
                controlSize: bar.controlSize
                Accessible.name: "History"
                onClicked: bar.historyOffTapped()
            }
            Rectangle {
                objectName: "capsuleDivider"
                visible: !bar.viewModel.historyEnabled
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: bar.controlSize - 16
                color: Scheme.colors.inputMessageBorder
            }
            CapsuleButton {
                id: menuButton
                objectName: "menuButton"
                symbol: bar.experimental ? "ellipsis.circle.fill" : "ellipsis"
                controlSize: bar.experimental ? 28 : bar.controlSize
                leftPadding: bar.experimental ? 8 : 0
                rightPadding: bar.experimental ? 8 : 0
                implicitWidth: controlSize + leftPadding + rightPadding
                Accessible.name: "Menu"
                onClicked: bar.menuTapped()
            }
        }
    }
}
