import QtQuick
import QtTest
import "Tree.js" as Tree
import Styleguide
import StyleguideTest

TestCase {
    id: testCase
    name: "AsyncButton"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 200
    height: 100

    // Resolves the action that is running.
    property var finish: null


    Component {
        id: buttonComponent
        AsyncButton {
            title: "Refresh"
            asyncAction: () => new Promise(resolve => { testCase.finish = resolve })
        }
    }


    function test_quickActionDisablesWithoutSpinner() {
        const button = createTemporaryObject(buttonComponent, testCase)
        mouseClick(button)
        compare(button.enabled, false)
        Fixture.advance(50)
        wait(0)
        compare(button.progressVisible, false)
        finish()
        tryCompare(button, "enabled", true)
        Fixture.advance(500)
        wait(0)
        compare(button.progressVisible, false, "the ended run's delay shows nothing later")
        compare(Tree.find(button, "label")[0].opacity, 1)
    }

    function test_slowActionShowsTheSpinnerFrom150ms() {
        const button = createTemporaryObject(buttonComponent, testCase)
        const label = Tree.find(button, "label")[0]
        const width = button.width
        mouseClick(button)
        Fixture.advance(149)
        wait(0)
        compare(button.progressVisible, false)
        Fixture.advance(1)
        tryCompare(button, "progressVisible", true)
        compare(label.opacity, 0)
        verify(Tree.find(button, "spinner")[0].visible)
        compare(button.width, width, "the label's space is kept")
        compare(button.enabled, false)
        Fixture.advance(1850)
        wait(0)
        compare(button.progressVisible, true)
        finish()
        tryCompare(button, "progressVisible", false)
        compare(button.enabled, true)
        compare(label.opacity, 1)
    }

    function test_emptyOptionSetNeverDisables() {
        const button = createTemporaryObject(buttonComponent, testCase, { actionOptions: 0 })
        mouseClick(button)
        const first = finish
        compare(button.enabled, true)
        mouseClick(button)
        const second = finish
        verify(first !== second, "a second tap starts a second run")
        Fixture.advance(2000)
        wait(0)
        compare(button.progressVisible, false)
        first()
        second()
        wait(0)
        compare(button.enabled, true)
    }

    function test_aFailingActionStillEnds() {
        const button = createTemporaryObject(buttonComponent, testCase, {
            asyncAction: () => Promise.reject(new Error("offline"))
        })
        ignoreWarning(/An async button's action failed/)
        mouseClick(button)
        tryCompare(button, "enabled", true)
        compare(button.progressVisible, false)
    }
}
