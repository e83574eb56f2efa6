"""The editions' texts in the built programs."""
