"""The web backend in headless chromium."""
