"""The layer rule at compile time: a file compiled with the very flags of a layer's own sources (taken from the
build's compile_commands.json) that includes a header outside what the layer may see fails, with the message that
names the rule; one that includes a header the layer may see compiles, so the refusals are not the flags failing.

    python3 -B -m tests.layers.layer_refusals_test BUILD_DIR"""

import json
import pathlib
import shlex
import subprocess
import sys
import tempfile
import unittest

TREE = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None

# (a source of the layer whose flags are borrowed, the header included, the message expected or None to compile)
CASES = [
    ("program/worm_step.cpp", "console/console_services.h", None),
    ("program/worm_step.cpp", "console/text.h",
     '#error "program/ (worm_program) may include only console/console_services.h, program/ and program/editions/; '
     'console/text.h is not among them (layers: docs/architecture.md)"'),
    ("program/worm_step.cpp", "console/music/tone_queue.h", "console/music/tone_queue.h is not among them"),
    ("program/worm_step.cpp", "platform/key_queue.h", "platform/key_queue.h is not among them"),
    ("program/worm_step.cpp", "console/program_end.h", "console/program_end.h is not among them"),
    ("console/console.cpp", "platform/platform.h", None),
    ("console/console.cpp", "platform/sdl/sdl_platform.h",
     '#error "console/ (console) may include only console/, console/music/ and platform/ but ticked_synth.h, tone_synth.h and '
     'wav_writer.h; platform/sdl/sdl_platform.h is not among them (layers: docs/architecture.md)"'),
    ("console/music/music.cpp", "console/console.h", "console/console.h is not among them"),
    ("platform/key_queue.cpp", "console/console_services.h", "console/console_services.h is not among them"),
]


def compile_command(entries, source):
    """The compiler's arguments for `source`, without its output and its input."""
    for entry in entries:
        if pathlib.Path(entry["file"]).resolve() == TREE / source:
            arguments = entry.get("arguments") or shlex.split(entry["command"])
            kept = []
            skip = False
            for argument in arguments:
                if skip:
                    skip = False
                elif argument in ("-o", "-c"):
                    skip = True
                elif not argument.endswith(source):
                    kept.append(argument)
            return kept, entry["directory"]
    raise AssertionError(f"{source} is not in compile_commands.json")


class Refusals(unittest.TestCase):
    def test_each_layer_sees_only_what_it_stands_on(self):
        entries = json.loads((BUILD / "compile_commands.json").read_text())
        with tempfile.TemporaryDirectory() as folder:
            for source, header, expected in CASES:
                with self.subTest(layer_of=source, header=header):
                    probe = pathlib.Path(folder) / "probe.cpp"
                    probe.write_text(f'#include "{header}"\n')
                    arguments, directory = compile_command(entries, source)
                    result = subprocess.run(arguments + ["-fsyntax-only", str(probe)], cwd=directory,
                                            capture_output=True, text=True, check=False)
                    output = result.stdout + result.stderr
                    if expected is None:
                        self.assertEqual(result.returncode, 0, output)
                    else:
                        self.assertNotEqual(result.returncode, 0, output)
                        self.assertIn(expected, output)
                        self.assertNotIn("No such file or directory", output)
                        print(f"{source} including {header}:\n{output}", file=sys.stderr)


if __name__ == "__main__":
    if BUILD is None:
        sys.exit(__doc__)
    unittest.main()
