"""Tests of the program layer."""
