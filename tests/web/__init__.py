"""The web page and the site's folder."""
