"""Checks that a built program holds its own edition's texts and not the other edition's.

    python3 -B -m tests.program.editions.binary_texts_check --edition dutch|english FILE...
"""

import sys

# Texts that only one edition has: its prompt and its key table's row for F10.
TEXTS = {
    "dutch": [b" -> Druk een toets...", b"     -> tonen wormpad......................  F10 (toggel)"],
    "english": [b" -> Press a key...   ", b"     -> leave worm path......................F10 (toggle)"],
}


def main(argv):
    if len(argv) < 3 or argv[0] != "--edition" or argv[1] not in TEXTS:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    own = argv[1]
    other = "english" if own == "dutch" else "dutch"
    failures = []
    for path in argv[2:]:
        with open(path, "rb") as binary:
            content = binary.read()
        for text in TEXTS[own]:
            if text not in content:
                failures.append(f"{path}: its own edition's text {text!r} is missing")
        for text in TEXTS[other]:
            if text in content:
                failures.append(f"{path}: holds the {other} edition's text {text!r}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"{len(argv) - 2} file(s) hold the {own} edition's texts only")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
