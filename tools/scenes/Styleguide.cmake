# The design system's own sheets.
list(APPEND scene_qml Scenes/Swatches.qml Scenes/TypeScale.qml Scenes/Controls.qml Scenes/SymbolSheet.qml
                      Scenes/Confirmation.qml)
