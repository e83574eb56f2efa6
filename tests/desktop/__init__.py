"""The four desktop programs in real windows and with real sound."""
