"""The SDL backend's real window, through the probe."""
