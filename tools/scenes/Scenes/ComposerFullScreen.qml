import QtQuick
import Vantrel
import Scenes

// The full-screen editor holding a long prompt: the collapse button in the top-right corner and
// Send at the bottom.
FullScreenComposer {
    property var fixtures

    logic: ComposerScenes.composer("Write a short letter to my neighbours about the garden party on "
                                   + "Saturday.\n\nMention that there will be music until ten, that "
                                   + "children are welcome, and that anyone who wants to bring a dish "
                                   + "should tell me by Thursday so that we do not end up with six "
                                   + "potato salads.\n\nKeep it friendly and under two hundred words.")
}
