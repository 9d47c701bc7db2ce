# The logged-in app: conversation context, page host, main screen, conversation area, disclosures.
