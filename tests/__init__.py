"""The tests, one package: run each test module from the tree's root as python3 -B -m tests.FOLDER.MODULE."""
