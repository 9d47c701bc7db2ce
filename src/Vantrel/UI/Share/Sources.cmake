# Select text and share a reply as an image.
