# The messages of one conversation: the view model, the list items and model, the message actions.
