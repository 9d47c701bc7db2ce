# The history of conversations.
