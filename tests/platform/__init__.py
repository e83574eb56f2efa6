"""Tests of the platform layer and its backends."""
