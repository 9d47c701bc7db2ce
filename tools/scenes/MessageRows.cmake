# The message rows.
list(APPEND scene_qml Scenes/MessageRows.qml Scenes/MessageRowsModeration.qml)
