"""Lists the test cases of a unittest module, one CLASS.METHOD a line, so that CTest can register each as a test of
its own:

    python3 -B -m tests.harness.test_cases tests.platform.web.web_tests

A case whose class sets RUNS_ALONE = True (its bounds hold only with the machine to itself: the sound's gaps, the
keys' response) is followed by " alone", and CTest runs it with no other test beside it.

Exit status 1, with the reason on standard error, when the module cannot be loaded or holds no test case.
"""

import importlib
import sys
import unittest


def case_names(suite):
    for test in suite:
        if isinstance(test, unittest.TestSuite):
            yield from case_names(test)
        else:
            alone = " alone" if getattr(test, "RUNS_ALONE", False) else ""
            yield ".".join(test.id().rsplit(".", 2)[-2:]) + alone


def main(argv):
    if len(argv) != 1:
        print("usage: python3 -B -m tests.harness.test_cases MODULE", file=sys.stderr)
        return 2
    try:
        module = importlib.import_module(argv[0])
    except SystemExit as refusal:  # a module that finds what it needs missing says so and leaves
        print(f"test_cases: {argv[0]} did not load (it left with status {refusal.code})", file=sys.stderr)
        return 1
    except ImportError as missing:
        print(f"test_cases: {argv[0]} did not load: {missing}", file=sys.stderr)
        return 1
    suite = unittest.defaultTestLoader.loadTestsFromModule(module)
    errors = unittest.defaultTestLoader.errors
    if errors:
        print(f"test_cases: {argv[0]}: {errors[0]}", file=sys.stderr)
        return 1
    names = list(dict.fromkeys(case_names(suite)))
    if not names:
        print(f"test_cases: {argv[0]} holds no test case", file=sys.stderr)
        return 1
    print("\n".join(names))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
