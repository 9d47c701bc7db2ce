# The main screen.
