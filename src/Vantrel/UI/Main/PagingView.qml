// Pages swiped through horizontally, with a page index bound both ways: a swipe writes the index,
// and an index outside the pages is ignored, leaving the page shown as it is.
import QtQuick
import QtQuick.Controls.Basic

SwipeView {
    id: pager

    // Bind it both ways: set it to show a page; a swipe writes it.
    property int pageIndex: 0

    onPageIndexChanged: {
        if (pageIndex >= 0 && pageIndex < count && pageIndex !== currentIndex)
            setCurrentIndex(pageIndex)
    }
    onCurrentIndexChanged: {
        if (currentIndex !== pageIndex)
            pageIndex = currentIndex
    }
}
