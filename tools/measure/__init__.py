"""The measuring harnesses behind docs/performance.md."""
