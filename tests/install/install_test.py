#!/usr/bin/env python3
"""The installed programs and the Debian package, where a user meets them.

    install_test.py --build BUILD --source SOURCE --version VERSION [--cmake CMAKE] [--cpack CPACK]
                    [unittest names...]

InstallTests installs the build into a temporary prefix (cmake --install BUILD --prefix TMP) and runs the installed
commands from there; it renders the manual pages, validates the desktop entries and starts the programs they name,
and remakes the icons with packaging/icon/make-icon. PackageTests builds the Debian package with CPack into a
temporary folder and checks its fields, its files and the unpacked wormsim.
"""

import argparse
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree

BUILD = None
SOURCE = None
VERSION = None
CMAKE = "cmake"
CPACK = "cpack"

DUTCH_PROGRAMS = ("worm", "worm2")
ENGLISH_PROGRAMS = ("kevrin", "kevrin2")
PROGRAMS = ("worm", "kevrin", "worm2", "kevrin2")
DESKTOP_PROGRAMS = ("worm", "kevrin")

# The keys of the --help table, as each language names them.
DUTCH_KEYS = ("Links, Rechts", "Omhoog, Omlaag", "Insert, Delete", "Home, End", "PgUp, PgDn", "'+', '-'", "'0'",
              "'.'", "F10", "F11", "F12", "Spatie", "Esc", "Enter")
ENGLISH_KEYS = ("Left, Right", "Up, Down", "Insert, Delete", "Home, End", "PgUp, PgDn", "'+', '-'", "'0'", "'.'",
                "F10", "F11", "F12", "Space", "Esc", "Enter")


def installed_files():
    """Every file and link the install puts under the prefix, relative to it: nothing more, nothing less."""
    files = {f"games/{name}" for name in PROGRAMS}
    files |= {"bin/wormsim"}
    files |= {f"share/man/man6/{name}.6.gz" for name in PROGRAMS} | {"share/man/man1/wormsim.1.gz"}
    files |= {f"share/applications/{name}.desktop" for name in DESKTOP_PROGRAMS}
    files |= {f"share/icons/hicolor/{size}x{size}/apps/worm.png" for size in (48, 256)}
    files |= {f"share/doc/worm/{name}" for name in ("copyright", "NOTICE", "README.md")}
    return files


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def read_png(path):
    """Checks every chunk's CRC and the image data's size; gives (width, height, colour type)."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: no PNG signature")
    at, header, idat, chunk_type = 8, None, b"", b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        chunk_type, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(chunk_type + body) != crc:
            raise ValueError(f"{path}: bad CRC in chunk {chunk_type!r}")
        if chunk_type == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif chunk_type == b"IDAT":
            idat += body
        at += 12 + length
    if header is None or chunk_type != b"IEND":
        raise ValueError(f"{path}: no IHDR, or it does not end with IEND")
    width, height, depth, colour_type, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    if interlace == 0:
        row_bytes = (width * channels * depth + 7) // 8
        if len(zlib.decompress(idat)) != height * (1 + row_bytes):
            raise ValueError(f"{path}: the image data does not fill {width}x{height}")
    return width, height, colour_type


def no_display_environment():
    """No display at all, and SDL kept to X11, so a program that tries to open its window fails at once."""
    env = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "x11"
    return env


def run(command, **options):
    options.setdefault("timeout", 60)
    return subprocess.run(command, capture_output=True, stdin=subprocess.DEVNULL, **options)


def read_desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


def render_manual_page(test, path):
    """The page as man shows it (man-db's man -l), or as groff formats it; fails on any warning."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
    with gzip.open(path, "rb") as file:
        source = file.read()
    rendered = None
    if shutil.which("groff"):  # every warning groff knows (-ww)
        completed = subprocess.run(["groff", "-man", "-Tutf8", "-ww"], input=source, capture_output=True, env=env,
                                   timeout=60)
        test.assertEqual(completed.returncode, 0, completed.stderr.decode())
        test.assertEqual(completed.stderr.decode(), "", f"groff warns about {path}")
        rendered = completed.stdout.decode()
    if shutil.which("man"):  # as a user reads it, links followed and the page decompressed by man itself
        completed = run(["man", "--warnings", "-l", path], env=env)
        test.assertEqual(completed.returncode, 0, completed.stderr.decode())
        test.assertEqual(completed.stderr.decode(), "", f"man warns about {path}")
        rendered = completed.stdout.decode()
    if rendered is None:
        test.fail("neither man nor groff is installed (Debian: man-db, groff-base)")
    return rendered


class InstallTests(unittest.TestCase):
    """One install into a temporary prefix for the whole class."""

    prefix = None

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="worm-install-")
        cls.prefix = os.path.join(cls.work, "prefix")
        completed = run([CMAKE, "--install", BUILD, "--prefix", cls.prefix], timeout=120)
        if completed.returncode != 0:
            shutil.rmtree(cls.work)
            raise AssertionError("cmake --install failed:\n" + completed.stdout.decode() + completed.stderr.decode())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def path(self, relative):
        return os.path.join(self.prefix, relative)

    def scratch(self):
        folder = tempfile.mkdtemp(dir=self.work)
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def test_every_file_lies_where_a_debian_system_expects_it(self):
        self.assertEqual(files_under(self.prefix), installed_files())
        executables = [f"games/{name}" for name in PROGRAMS] + ["bin/wormsim"]
        for relative in executables:
            self.assertTrue(os.access(self.path(relative), os.X_OK), relative)
        # One page, the other three names link to it.
        page = self.path("share/man/man6/worm.6.gz")
        self.assertFalse(os.path.islink(page))
        for name in ("kevrin", "worm2", "kevrin2"):
            link = self.path(f"share/man/man6/{name}.6.gz")
            self.assertTrue(os.path.islink(link), link)
            self.assertEqual(os.readlink(link), "worm.6.gz")

    def test_the_installed_wormsim_runs_every_program(self):
        folder = self.scratch()
        for name in PROGRAMS:
            with self.subTest(program=name):
                installed_png = os.path.join(folder, f"{name}-installed.png")
                built_png = os.path.join(folder, f"{name}-built.png")
                arguments = ["--program", name, "--until", "2"]
                completed = run([self.path("bin/wormsim"), *arguments, "--png", installed_png])
                self.assertEqual(completed.returncode, 0, completed.stderr.decode())
                self.assertEqual(read_png(installed_png)[:2], (640, 480))
                # The same recorder as in the build tree: the same screen, byte for byte.
                built = run([os.path.join(BUILD, "tools/wormsim/wormsim"), *arguments, "--png", built_png])
                self.assertEqual(built.returncode, 0, built.stderr.decode())
                with open(installed_png, "rb") as a, open(built_png, "rb") as b:
                    self.assertEqual(a.read(), b.read())

    def test_the_installed_wormsim_is_one_file_that_needs_nothing_beside_it(self):
        folder = self.scratch()
        alone = os.path.join(folder, "wormsim")
        shutil.copy2(self.path("bin/wormsim"), alone)
        for name in PROGRAMS:
            with self.subTest(program=name):
                completed = run([alone, "--program", name, "--until", "1"])
                self.assertEqual(completed.returncode, 0, completed.stderr.decode())

    def test_programs_answer_help_and_version_before_any_window(self):
        env = no_display_environment()
        for name in PROGRAMS:
            dutch = name in DUTCH_PROGRAMS
            program = self.path(f"games/{name}")
            version_line = f"{name} {VERSION}\n"
            with self.subTest(program=name, ask="--version"):
                for arguments in (["--version"], ["extra", "--version"], ["--version", "--help"]):
                    completed = run([program, *arguments], env=env)
                    self.assertEqual((completed.returncode, completed.stderr), (0, b""), arguments)
                    self.assertEqual(completed.stdout.decode(), version_line, arguments)
            with self.subTest(program=name, ask="--help"):
                completed = run([program, "extra", "--help", "--version"], env=env)
                self.assertEqual((completed.returncode, completed.stderr), (0, b""))
                text = completed.stdout.decode("ascii")
                self.assertTrue(text.startswith(version_line), text)
                usage = "Gebruik:" if dutch else "Usage:"
                other_usage = "Usage:" if dutch else "Gebruik:"
                self.assertIn(f"\n{usage} {name} [--help | --version]\n", text)
                self.assertNotIn(other_usage, text)
                rows = text.splitlines()
                for key in DUTCH_KEYS if dutch else ENGLISH_KEYS:
                    self.assertTrue(any(row.startswith(key + " ") for row in rows), f"no row for {key}")
                for row in rows:
                    self.assertLessEqual(len(row), 80, row)
            with self.subTest(program=name, ask="one edition's texts only"):
                with open(program, "rb") as file:
                    binary = file.read()
                self.assertIn(usage.encode(), binary)
                self.assertNotIn(other_usage.encode(), binary)

    def test_other_arguments_are_ignored(self):
        # Without a display the program fails to open its window; with an argument it gets just as far.
        env = no_display_environment()
        for name in PROGRAMS:
            with self.subTest(program=name):
                plain = run([self.path(f"games/{name}")], env=env)
                with_arguments = run([self.path(f"games/{name}"), "--bogus", "x"], env=env)
                self.assertEqual(plain.returncode, 1, plain.stderr.decode())
                self.assertIn("cannot open a window", plain.stderr.decode())
                self.assertEqual((with_arguments.returncode, with_arguments.stdout, with_arguments.stderr),
                                 (plain.returncode, plain.stdout, plain.stderr))

    def test_manual_pages_render_without_warnings(self):
        for name, section in [(name, 6) for name in PROGRAMS] + [("wormsim", 1)]:
            with self.subTest(page=f"{name}({section})"):
                text = render_manual_page(self, self.path(f"share/man/man{section}/{name}.{section}.gz"))
                title = "WORM(6)" if section == 6 else "WORMSIM(1)"
                self.assertTrue(text.lstrip().startswith(title), text[:200])
                self.assertIn(VERSION, text)
                if shutil.which("lexgrog"):  # the NAME line that whatis and apropos index
                    completed = run(["lexgrog", self.path(f"share/man/man{section}/{name}.{section}.gz")])
                    self.assertEqual(completed.returncode, 0, completed.stdout.decode())
                    if section == 6:
                        for program in PROGRAMS:
                            self.assertIn(program, completed.stdout.decode())

    def test_manual_pages_describe_every_option(self):
        wormsim_page = render_manual_page(self, self.path("share/man/man1/wormsim.1.gz"))
        usage = run([self.path("bin/wormsim"), "--help"]).stdout.decode()
        options = set(re.findall(r"--[a-z][a-z-]*", usage))
        self.assertGreaterEqual(len(options), 10, usage)
        for option in sorted(options):
            self.assertRegex(wormsim_page, r"\n {7}" + re.escape(option) + r"\b", f"{option} is not described")
        worm_page = render_manual_page(self, self.path("share/man/man6/worm.6.gz"))
        self.assertIn("NAME worm, kevrin, worm2, kevrin2 - ", " ".join(worm_page.split()))
        for option in ("--help", "--version"):
            self.assertRegex(worm_page, r"\n {7}" + re.escape(option) + r"\b")

    def test_desktop_entries_validate_and_start_the_installed_programs(self):
        validator = shutil.which("desktop-file-validate")
        for name in DESKTOP_PROGRAMS:
            with self.subTest(entry=name):
                path = self.path(f"share/applications/{name}.desktop")
                if validator:
                    completed = run([validator, path])
                    self.assertEqual(completed.returncode, 0, completed.stdout.decode() + completed.stderr.decode())
                    self.assertEqual(completed.stdout.decode().strip(), "", "hints or warnings")
                entry = read_desktop_entry(path)
                self.assertEqual(entry["Type"], "Application")
                self.assertIn("Game", entry["Categories"].split(";"))
                self.assertEqual(entry["Exec"], self.path(f"games/{name}"))
                completed = run([entry["Exec"], "--version"], env=no_display_environment())
                self.assertEqual(completed.stdout.decode(), f"{name} {VERSION}\n")
                self.assertEqual(entry["Icon"], "worm")
                for size in (48, 256):
                    icon = self.path(f"share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png")
                    self.assertEqual(read_png(icon)[:2], (size, size))
        if not validator:
            self.skipTest("desktop-file-validate is not installed (Debian: desktop-file-utils); the rest passed")

    def test_the_icons_are_what_make_icon_makes_from_a_real_screen(self):
        if not (shutil.which("convert") and shutil.which("compare")):
            self.skipTest("ImageMagick is not installed")
        folder = self.scratch()
        completed = run([os.path.join(SOURCE, "packaging/icon/make-icon"),
                         os.path.join(self.prefix, "bin/wormsim"), folder])
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        for size in (48, 256):
            with self.subTest(size=size):
                made = os.path.join(folder, f"worm-{size}.png")
                installed = self.path(f"share/icons/hicolor/{size}x{size}/apps/worm.png")
                self.assertEqual(read_png(made)[:2], (size, size))
                # Pixel by pixel, so that another ImageMagick's way of writing the file does not count.
                compared = run(["compare", "-metric", "AE", "-fuzz", "1%", made, installed, "null:"])
                self.assertEqual(compared.returncode, 0, compared.stderr.decode())
                self.assertEqual(compared.stderr.decode().strip(), "0")


def cache_value(name):
    with open(os.path.join(BUILD, "CMakeCache.txt"), encoding="utf-8") as file:
        for line in file:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    raise KeyError(name)


class PackageTests(unittest.TestCase):
    """One Debian package built by CPack for the whole class."""

    @classmethod
    def setUpClass(cls):
        if not shutil.which("dpkg-deb"):
            raise unittest.SkipTest("dpkg-deb is not installed")
        cls.work = tempfile.mkdtemp(prefix="worm-package-")
        completed = run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-G", "DEB",
                         "-B", cls.work], cwd=BUILD, timeout=300)
        packages = [name for name in os.listdir(cls.work) if name.endswith(".deb")]
        if completed.returncode != 0 or len(packages) != 1:
            shutil.rmtree(cls.work)
            raise AssertionError("cpack failed:\n" + completed.stdout.decode() + completed.stderr.decode())
        cls.package = os.path.join(cls.work, packages[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def field(self, name):
        completed = run(["dpkg-deb", "--field", self.package, name])
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        return completed.stdout.decode().strip()

    def test_the_package_is_named_worm_and_depends_on_sdl2_and_libpng(self):
        self.assertEqual(self.field("Package"), "worm")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "games")
        self.assertEqual(self.field("Maintainer"), cache_value("WORM_PACKAGE_MAINTAINER"))
        depends = [item.split()[0] for item in self.field("Depends").split(",")]
        self.assertTrue(any(name.startswith("libsdl2-") for name in depends), depends)
        self.assertTrue(any(name.startswith("libpng") for name in depends), depends)
        self.assertEqual(os.path.basename(self.package), f"worm_{VERSION}_{self.field('Architecture')}.deb")

    def test_the_package_holds_the_install_under_usr_owned_by_root(self):
        listing = run(["dpkg-deb", "--contents", self.package]).stdout.decode().splitlines()
        files = set()
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files.add(path.split(" -> ")[0])
        self.assertEqual(files, {"./usr/" + relative for relative in installed_files()})

    def test_the_unpacked_package_runs_and_names_usr_games(self):
        root = os.path.join(self.work, "root")
        completed = run(["dpkg-deb", "--extract", self.package, root])
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        png = os.path.join(self.work, "unpacked.png")
        completed = run([os.path.join(root, "usr/bin/wormsim"), "--program", "worm2", "--until", "2", "--png", png])
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        self.assertEqual(read_png(png)[:2], (640, 480))
        for name in DESKTOP_PROGRAMS:
            entry = read_desktop_entry(os.path.join(root, f"usr/share/applications/{name}.desktop"))
            self.assertEqual(entry["Exec"], f"/usr/games/{name}")
        completed = run([os.path.join(root, "usr/games/kevrin"), "--version"], env=no_display_environment())
        self.assertEqual(completed.stdout.decode(), f"kevrin {VERSION}\n")


def main(argv):
    global BUILD, SOURCE, VERSION, CMAKE, CPACK
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cmake", default=CMAKE)
    parser.add_argument("--cpack", default=CPACK)
    options, rest = parser.parse_known_args(argv)
    BUILD, SOURCE, VERSION = os.path.abspath(options.build), os.path.abspath(options.source), options.version
    CMAKE, CPACK = options.cmake, options.cpack
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
