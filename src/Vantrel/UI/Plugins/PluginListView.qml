// A paged plug-in list: the rows the view gives, then the fetch-more row while there is another page
// and no refresh runs. That row is 1 px high (a spinner's height while a page loads) and asks for the
// next page each time it comes on screen.
import QtQuick
import QtQuick.Controls.Basic

ListView {
    id: list

    property bool showsFetchMoreRow: false
    property bool fetchingMore: false
    // Whether the fetch-more row is on screen now.
    readonly property bool fetchMoreRowShown: footerItem !== null && footerItem.visible
                                              && footerItem.y < contentY + height
                                              && footerItem.y + footerItem.height > contentY

    signal fetchMoreNeeded()

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    onFetchMoreRowShownChanged: {
        if (fetchMoreRowShown)
            fetchMoreNeeded()
    }
    // The footer reaches the list by id. Qt 6.4's qmllint accepts that only under pragma
    // ComponentBehavior: Bound, and Qt 6.4's ListView then fails to make this file's footer, so
    // unqualified names are not checked in it.
    // qmllint disable unqualified
    footer: Item {
        objectName: "fetchMoreRow"
        width: list.width
        visible: list.showsFetchMoreRow
        height: visible ? (list.fetchingMore ? 44 : 1) : 0
        BusyIndicator {
            objectName: "fetchMoreSpinner"
            anchors.centerIn: parent
            width: 28
            height: 28
            visible: list.fetchingMore
            running: visible
        }
    }
    // qmllint enable unqualified
}
