# Select text and share.
