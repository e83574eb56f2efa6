"""The screensaver daemon's option file for wormsaver against wormsaver itself: it parses as XML, names only the
options that --help lists, each slider's range and default are the option's, each end of a range is taken and one
past it refused, and its name and description are the project's.

    python3 -B -m tests.saver.option_file_test --saver BUILD/saver/wormsaver --xml BUILD/packaging/wormsaver.xml
        --identity packaging/identity.cmake
"""

import argparse
import os
import re
import subprocess
import sys
import unittest
import xml.etree.ElementTree

OPTIONS = None
IDENTITY = {}


def read_identity(path):
    """The set(NAME "value") lines of packaging/identity.cmake."""
    with open(path) as stream:
        return dict(re.findall(r'^set\((WORM_[A-Z0-9_]+) "([^"]*)"\)', stream.read(), re.MULTILINE))


def run_saver(*arguments):
    # No display: an accepted command line goes on to open one and fails there, with status 1, not 2.
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "C.UTF-8"  # the English help, whose ranges this reads
    return subprocess.run([OPTIONS.saver, *arguments], env=env, capture_output=True, timeout=20)


def help_options():
    """{option: (low, high, default) or None for one without a value}, from --help."""
    completed = run_saver("--help")
    assert completed.returncode == 0, completed.stderr
    options = {}
    for line in completed.stdout.decode().splitlines():
        found = re.match(r"^  (--[a-z-]+)( [A-Z]+)?\s", line)
        if not found:
            continue
        ranged = re.search(r": (-?\d+) to (-?\d+) \(default (-?\d+)", line)
        options[found.group(1)] = tuple(map(int, ranged.groups())) if ranged else None
    return options


class OptionFileTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(OPTIONS.xml, "rb") as stream:
            cls.root = xml.etree.ElementTree.fromstring(stream.read())
        cls.help = help_options()

    def option_of(self, argument):
        """'--speed %' or '--cycle' to '--speed', '--cycle'."""
        return argument.split()[0]

    def test_it_is_a_screensaver_named_after_the_program_with_the_projects_name_and_summary(self):
        self.assertEqual(self.root.tag, "screensaver")
        self.assertEqual(self.root.get("name"), os.path.basename(OPTIONS.saver))
        self.assertEqual(self.root.get("_label"), IDENTITY["WORM_APP_NAME"])
        description = self.root.find("_description")
        self.assertIsNotNone(description)
        self.assertIn(IDENTITY["WORM_APP_SUMMARY"], " ".join(description.text.split()))

    def test_every_option_it_names_is_one_the_saver_lists(self):
        named = [self.option_of(element.get("arg")) for element in self.root.iter("command")]
        self.assertEqual(len(named), 1, "one command")
        for element in self.root.iter("number"):
            named.append(self.option_of(element.get("arg")))
        for element in self.root.iter("boolean"):
            argument = element.get("arg-set") or element.get("arg-unset")
            self.assertIsNotNone(argument, element.attrib)
            named.append(self.option_of(argument))
        self.assertGreater(len(named), 5)
        for option in named:
            self.assertIn(option, self.help, f"{option} is not in wormsaver --help")

    def test_every_option_a_settings_dialog_can_set_is_in_it(self):
        named = {self.option_of(e.get("arg") or e.get("arg-set") or e.get("arg-unset"))
                 for e in self.root.iter() if e.tag in ("number", "boolean", "command")}
        # What only the daemon decides (the window) and what only a person asks (the texts) are not settings.
        settable = set(self.help) - {"--window-id", "--help", "--version"}
        self.assertEqual(named, settable)

    def test_each_sliders_range_and_default_are_the_options(self):
        numbers = list(self.root.iter("number"))
        self.assertTrue(numbers)
        for element in numbers:
            option = self.option_of(element.get("arg"))
            with self.subTest(option=option):
                self.assertTrue(element.get("arg").endswith(" %"), element.get("arg"))
                shown = (int(element.get("low")), int(element.get("high")), int(element.get("default")))
                self.assertEqual(shown, self.help[option])

    def test_each_end_of_a_range_is_taken_and_one_past_it_refused(self):
        for element in self.root.iter("number"):
            option = self.option_of(element.get("arg"))
            low, high = int(element.get("low")), int(element.get("high"))
            with self.subTest(option=option):
                for value in (low, high):
                    completed = run_saver(option, str(value))
                    self.assertEqual(completed.returncode, 1, f"{option} {value}: {completed.stderr!r}")
                for value in (low - 1, high + 1):
                    completed = run_saver(option, str(value))
                    self.assertEqual(completed.returncode, 2, f"{option} {value}")
                    lines = completed.stderr.decode().splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn(f"{low} to {high}", lines[0])


def main(argv):
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--saver", required=True)
    parser.add_argument("--xml", required=True)
    parser.add_argument("--identity", required=True)
    OPTIONS, rest = parser.parse_known_args(argv[1:])
    IDENTITY.update(read_identity(OPTIONS.identity))
    program = unittest.main(argv=[argv[0], "-v", *rest], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
