# The conversation's list: scroll lock, controller, rows and actions, the composer host, the messages view.
