import QtQuick
import QtTest
import Styleguide

TestCase {
    id: testCase
    name: "Scheme"
    when: windowShown
    // The items made in the tests are its children: shown, so that they lay out and take input.
    visible: true
    width: 200
    height: 200

    Component {
        id: treeComponent
        Item {
            property alias panel: panel
            property alias inner: inner
            property alias outside: outside
            Item {
                id: panel
                Scheme.forceDark: true
                Rectangle { id: inner; color: Scheme.colors.appBackground }
            }
            Rectangle { id: outside; color: Scheme.colors.appBackground }
        }
    }

    function init() {
        Appearance.preferredScheme = Appearance.Light
    }
    function cleanup() {
        Appearance.preferredScheme = Appearance.System
    }

    function test_aSubtreeIsDarkOnItsOwn() {
        const tree = createTemporaryObject(treeComponent, testCase)
        verify(tree.inner.Scheme.dark)
        compare(tree.inner.color, tree.inner.Scheme.colors.appBackground)
        verify(!tree.outside.Scheme.dark)
        verify(tree.inner.color !== tree.outside.color)
        tree.panel.Scheme.forceDark = false
        verify(!tree.inner.Scheme.dark)
        compare(tree.inner.color, tree.outside.color)
    }

    function test_movedIntoTheSubtreeTurnsDark() {
        const tree = createTemporaryObject(treeComponent, testCase)
        verify(!tree.outside.Scheme.dark)
        tree.outside.parent = tree.panel
        verify(tree.outside.Scheme.dark)
        compare(tree.outside.color, tree.inner.color)
    }

    function test_aForcedScreenDarkensEverything() {
        const tree = createTemporaryObject(treeComponent, testCase)
        const token = Appearance.requestForcedDark()
        verify(Appearance.dark)
        verify(tree.outside.Scheme.dark)
        Appearance.releaseForcedDark(token)
        verify(!tree.outside.Scheme.dark)
    }

    function test_theUsersChoiceReachesEveryItem() {
        const tree = createTemporaryObject(treeComponent, testCase)
        Appearance.preferredScheme = Appearance.Dark
        verify(tree.outside.Scheme.dark)
        compare(tree.outside.color, tree.inner.color)
    }
}
