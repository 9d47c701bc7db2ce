// The few colours of the stand-in screens, light and dark.
pragma Singleton
import QtQuick

QtObject {
    readonly property color launchBackground: "#1d1b3a"
    readonly property color accent: "#5b5bd6"
    readonly property color destructive: "#d64545"

    function background(dark) { return dark ? "#121214" : "#ffffff" }
    function foreground(dark) { return dark ? "#ececf1" : "#1a1a1f" }
    function secondary(dark) { return dark ? "#a0a0ab" : "#5f5f6b" }
}
