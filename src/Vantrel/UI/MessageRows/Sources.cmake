# One message on screen: the row, its display content and citations, the warning and the error row, the menu.
