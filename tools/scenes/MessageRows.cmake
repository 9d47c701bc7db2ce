# The message rows.
