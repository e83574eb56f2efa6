"""The layer rule: probes compiled with the layers' own flags."""
