import QtQuick
import Styleguide
import TVKMarkdown
import Scenes

// A streamed reply as the Markdown view shows it: headings, nested lists, a quote, a table, three code
// blocks, an image, and a right-to-left paragraph; items spaced as in a message.
Rectangle {
    id: root

    property var fixtures

    color: Scheme.colors.appBackground

    // The picture waits for the image and the highlighted code.
    function isReady() {
        return MarkdownScenes.settled(view)
    }

    MarkdownView {
        id: view
        x: 16
        y: 16
        width: parent.width - 32
        dark: Scheme.dark
        Component.onCompleted: viewModel.interContentSpacing = 20
        text: "## Setting up the project\n\n"
              + "First, install the *package* with **pip** and check `python --version`:\n\n"
              + "```bash\npip install lantern-tools\n```\n\n"
              + "1. Open the **settings** file.\n2. Add the `import` line.\n   - keep it at the top\n   - one per line\n3. Run it.\n\n"
              + "> The cache is shared between builds, so a stale entry can hide a real failure.\n\n"
              + "| Option | Default | Meaning |\n|---|---|---|\n| `--jobs` | 4 | parallel builds |\n| `--verbose` | off | print every command |\n\n"
              + "```python\ndef handler(request):\n    return {\"ok\": True}\n```\n\n"
              + "```\nplain = 1\n```\n\n"
              + "![Build diagram](" + MarkdownScenes.chart() + " \"Build diagram\")\n\n"
              + "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, a paragraph that reads right to left.\n"
    }
}
