"""The README's worked example of wormsim, run as a reader would run it, and what it says it writes.

    python3 -B -m tests.install.readme_example_test --build BUILD --source SOURCE

The example's shell lines are taken from README.md as they stand and run by bash in an empty folder where `build`
leads to BUILD, so the command's path in the build folder is checked too.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

BUILD = None
SOURCE = None


def readme_example():
    """The indented block under "### A worked example", without its indentation."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
        text = file.read()
    section = text.split("### A worked example", 1)[1]
    block = re.match(r"\s*\n((?: {4}.*\n|\n)+)", section)
    if block is None:
        raise AssertionError("no indented block under \"### A worked example\"")
    return "\n".join(line[4:] for line in block.group(1).splitlines()) + "\n"


def readme_clip_example():
    """The indented block after the worked example that makes the GIF, without its indentation."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
        section = file.read().split("### A worked example", 1)[1]
    for block in re.findall(r"\n\n((?: {4}.*\n)+)", section):
        if "--gif" in block:
            return "\n".join(line[4:] for line in block.splitlines()) + "\n"
    raise AssertionError("no example of --gif after the worked example")


class ReadmeExampleTests(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="worm-readme-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        os.symlink(BUILD, os.path.join(self.folder, "build"))

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()

    def test_the_example_writes_what_it_says_and_title_png_is_the_title_screen(self):
        script = readme_example()
        completed = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=self.folder, capture_output=True,
                                   stdin=subprocess.DEVNULL, timeout=120)
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        for name in ("worm.png", "title.png", "worm.wav", "worm.trace"):
            self.assertGreater(len(self.read(name)), 0, name)
        at = re.search(r"--png-at (\S+)=title\.png", script)
        self.assertIsNotNone(at, "the example writes no title.png")
        # Until the program takes its first key, a run without keys shows the same screen byte for byte: the
        # title screen, which stands until a key is taken.
        untouched = subprocess.run([os.path.join(BUILD, "tools/wormsim/wormsim"), "--program", "kevrin", "--until",
                                    at.group(1), "--png", "untouched.png"], cwd=self.folder, capture_output=True,
                                   stdin=subprocess.DEVNULL, timeout=120)
        self.assertEqual(untouched.returncode, 0, untouched.stderr.decode())
        self.assertTrue(self.read("title.png") == self.read("untouched.png"),
                        f"at {at.group(1)} s the example's key has already left the title screen")
        # The title is up by then: the program has written its texts before that time.
        trace = self.read("worm.trace").decode().splitlines()
        first_text = next(int(line.split()[0]) for line in trace if line.split()[1] == "printLine")
        self.assertLess(first_text / 1193180, float(at.group(1)), "the title screen is not drawn yet")
        self.assertTrue(self.read("worm.png") != self.read("title.png"), "the worm never starts")

    def test_the_clip_example_makes_a_gif_and_a_video_and_docs_holds_its_gif(self):
        completed = subprocess.run(["bash", "-euo", "pipefail", "-c", readme_example() + readme_clip_example()],
                                   cwd=self.folder, capture_output=True, stdin=subprocess.DEVNULL, timeout=300)
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        gif = self.read("worm.gif")
        self.assertEqual(gif[:6], b"GIF89a")
        self.assertEqual((int.from_bytes(gif[6:8], "little"), int.from_bytes(gif[8:10], "little")), (1280, 960))
        self.assertEqual(self.read("worm.mp4")[4:8], b"ftyp")
        # The README shows docs/worm.gif: the same run at 1x, as docs/make-pictures makes it.
        command = re.search(r"^(.*--gif) worm\.gif$", readme_clip_example(), re.M).group(1)
        command = command.replace(" --scale 2", "") + " docs-worm.gif"
        completed = subprocess.run(["bash", "-euo", "pipefail", "-c", command], cwd=self.folder,
                                   capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        with open(os.path.join(SOURCE, "docs", "worm.gif"), "rb") as file:
            self.assertTrue(file.read() == self.read("docs-worm.gif"), "docs/worm.gif is not the example's GIF")


def main(argv):
    global BUILD, SOURCE
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    options, rest = parser.parse_known_args(argv)
    BUILD, SOURCE = os.path.abspath(options.build), os.path.abspath(options.source)
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
