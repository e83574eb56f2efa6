"""The project's tools; the Python ones that are modules run as python3 -B -m tools.FOLDER.MODULE."""
