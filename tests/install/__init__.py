"""The install and the Debian package."""
