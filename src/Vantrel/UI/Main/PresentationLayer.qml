// The one place presentations of the main screen go through: at most one is up at a time, and
// presenting another while one is up dismisses that one first and presents the new one once it has
// closed. Each presentation is a Popup (sheet, popover, drawer, alert or cover) in the window's
// overlay.
import QtQuick
import QtQuick.Templates as T

QtObject {
    id: layer

    property T.Popup current: null
    property T.Popup pending: null

    // The last presentation has closed and none follows it.
    signal allClosed()

    function present(popup) {
        if (current && current.opened && current !== popup) {
            dismissThenPresent(popup)
            return
        }
        current = popup
        popup.open()
    }

    function dismiss() {
        if (current)
            current.close()
    }

    function dismissThenPresent(popup) {
        // A menu closes itself before its item acts: then there is nothing left to dismiss.
        if (!current || !current.visible) {
            current = null
            present(popup)
            return
        }
        pending = popup
        current.close()
    }

    // Called by each presentation once it has closed.
    function closed(popup) {
        if (popup !== current)
            return
        current = null
        if (pending) {
            const next = pending
            pending = null
            present(next)
        } else {
            allClosed()
        }
    }
}
