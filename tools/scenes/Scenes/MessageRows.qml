import QtQuick
import Styleguide
import Vantrel
import Scenes

// A conversation's rows on the app's background: the user's question, a reply in Markdown with a
// list, code and two citations, a plug-in's call and the plug-in's answer under its logo. The user's
// picture and the logo come from the emulator's image host.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    function isReady() { return PluginScenes.logosSettled(root) }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 40 }

        MessageRow {
            width: parent.width
            messageId: "u1"
            authorRole: "user"
            userName: "Ada"
            userPictureUrl: PluginScenes.image("avatar.png")
            displayContent: "Which lighthouses on the coast are open to visitors this winter?"
            displayPlainText: true
        }
        MessageRow {
            width: parent.width
            messageId: "a1"
            authorRole: "assistant"
            modelFamily: "qrm4"
            displayContent: "Two of them open on **weekends** [tvk_citation:1](https://example.org/harbour) "
                + "and one every day [tvk_citation:2](https://example.org/cape):\n\n"
                + "1. *North Point*, from 10 to 16\n2. *Gull Rock*, guided tours only\n\n"
                + "```python\nopen_days = {\"North Point\": [\"Sat\", \"Sun\"]}\n```"
        }
        MessageRow {
            width: parent.width
            messageId: "a2"
            authorRole: "assistant"
            modelFamily: "qrm4"
            displayContent: "Using Tide Tables\u2026\n\n```plaintext\n{\"harbour\": \"Gull Rock\", \"days\": 7}\n```"
        }
        MessageRow {
            width: parent.width
            messageId: "a3"
            authorRole: "assistant"
            pluginName: "Tide Tables"
            pluginLogoUrl: PluginScenes.image("weather.png")
            displayContent: "| Day | Low tide |\n|---|---|\n| Saturday | 06:40 |\n| Sunday | 07:25 |"
        }
    }
}
