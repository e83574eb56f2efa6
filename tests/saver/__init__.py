"""The real screensaver and its option file."""
