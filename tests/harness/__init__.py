"""What the Python tests and the measuring harnesses share: X servers, programs under them, X11 clients, the browser."""
