"""The developers' map and its reference check."""
