import QtQuick
import QtTest
import Vantrel

TestCase {
    id: test

    name: "StartupProgressView"
    when: windowShown
    // The views made in the tests are its children: shown, so that they lay out and draw.
    visible: true
    width: 390
    height: 844

    Component {
        id: progress
        StartupProgressView {
            width: test.width
            height: test.height
        }
    }

    function texts(item) {
        let result = []
        if (!item.visible)
            return result
        if (item.textFormat !== undefined && item.text.length > 0)
            result.push(item.text)
        for (let i = 0; i < item.children.length; ++i)
            result = result.concat(texts(item.children[i]))
        return result
    }

    function test_progressViewShowsItsLine() {
        const view = createTemporaryObject(progress, test, { text: "Updating your app..." })
        waitForRendering(view)
        compare(texts(view), ["Updating your app..."])
    }
}
