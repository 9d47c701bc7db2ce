# The message list.
