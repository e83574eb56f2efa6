"""The installed programs and the Debian package, where a user meets them.

    python3 -B -m tests.install.install_test
        --build BUILD --source SOURCE --version VERSION [--cmake CMAKE] [--cpack CPACK]
        [unittest names...]

InstallTests installs the build into a temporary prefix (cmake --install BUILD --prefix TMP) and runs the installed
commands from there; it renders the manual pages, validates the desktop entries and starts the programs they name,
and remakes the icons with packaging/icon/make-icon; it installs under the umask 002 and checks every mode, and
validates the software-centre metainfo. PackageTests builds the Debian package with CPack into a temporary folder
and checks its fields, its files and their modes, lintian's verdict, the binaries' hardening and the unpacked
wormsim; TarballTreePackageTests does the same with a package built from a copy of the source tree as a release
tarball unpacks it (every file 0664, every program 0775) under the umask 002. BesideBsdgamesTests installs the package into a throwaway Debian system (debootstrap, as root) that has
bsdgames, whose worm shares our paths, and removes it again. The programs are those of the build's table,
BUILD/worm_programs.json (cmake/worm_programs.cmake).
"""

import argparse
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

from tests.install import debian_chroot

BUILD = None
SOURCE = None
VERSION = None
CMAKE = "cmake"
CPACK = "cpack"

# From the build's table of programs (main() reads it): every program, those of the Dutch edition, the listed ones.
PROGRAMS = ()
DUTCH_PROGRAMS = ()
DESKTOP_PROGRAMS = ()
# The software-centre ids: the reverse-DNS prefix of packaging/identity.cmake and the desktop program's name.
APP_ID_PREFIX = "io.github.wormtoy"

# The keys of the --help table, as each language names them.
DUTCH_KEYS = ("Links, Rechts", "Omhoog, Omlaag", "Insert, Delete", "Home, End", "PgUp, PgDn", "'+', '-'", "'0'",
              "'.'", "F10", "F11", "F12", "Spatie", "Esc", "Enter")
ENGLISH_KEYS = ("Left, Right", "Up, Down", "Insert, Delete", "Home, End", "PgUp, PgDn", "'+', '-'", "'0'", "'.'",
                "F10", "F11", "F12", "Space", "Esc", "Enter")


def installed_files():
    """Every file and link the install puts under the prefix, relative to it: nothing more, nothing less."""
    files = {f"games/{name}" for name in PROGRAMS}
    files |= {"games/wormsim", "libexec/xscreensaver/wormsaver", "share/xscreensaver/config/wormsaver.xml"}
    files |= {f"share/man/man6/{name}.6.gz" for name in PROGRAMS} | {"share/man/man1/wormsim.1.gz"}
    files |= {f"share/applications/{name}.desktop" for name in DESKTOP_PROGRAMS}
    files |= {f"share/metainfo/{APP_ID_PREFIX}.{name}.metainfo.xml" for name in DESKTOP_PROGRAMS}
    files |= {f"share/icons/hicolor/{size}x{size}/apps/worm.png" for size in (48, 256)}
    files |= {f"share/doc/worm/{name}" for name in ("copyright", "NOTICE", "README.md", "changelog.gz")}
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


def expected_mode(relative, is_folder):
    """The mode every installed path has, whatever the tree's modes and the umask: programs 0755, other files 0644."""
    if is_folder or relative.startswith("games/") or relative == "libexec/xscreensaver/wormsaver":
        return 0o755
    return 0o644


def no_display_environment():
    """No display at all, and SDL kept to X11, so a program that tries to open its window fails at once."""
    env = {name: value for name, value in os.environ.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "x11"
    return env


def with_umask(mask):
    return lambda: os.umask(mask)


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
        # Under a umask that leaves new files group-writable, as many desktops set it: the modes must not follow it.
        completed = run([CMAKE, "--install", BUILD, "--prefix", cls.prefix], timeout=120, preexec_fn=with_umask(0o002))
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
        executables = [f"games/{name}" for name in PROGRAMS] + ["games/wormsim", "libexec/xscreensaver/wormsaver"]
        for relative in executables:
            self.assertTrue(os.access(self.path(relative), os.X_OK), relative)
        # One page, the other three names link to it.
        page = self.path("share/man/man6/worm.6.gz")
        self.assertFalse(os.path.islink(page))
        for name in [name for name in PROGRAMS if name != "worm"]:
            link = self.path(f"share/man/man6/{name}.6.gz")
            self.assertTrue(os.path.islink(link), link)
            self.assertEqual(os.readlink(link), "worm.6.gz")

    def test_every_mode_is_the_installs_own_under_a_group_writable_umask(self):
        modes = {}
        for folder, folders, names in os.walk(self.prefix):
            for name in folders + names:
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, self.prefix)
                if not os.path.islink(path):
                    modes[relative] = (oct(os.stat(path).st_mode & 0o7777), name in folders)
        self.assertEqual(oct(os.stat(self.prefix).st_mode & 0o7777), oct(0o755))
        self.assertEqual({relative: mode for relative, (mode, _) in modes.items()},
                         {relative: oct(expected_mode(relative, is_folder))
                          for relative, (_, is_folder) in modes.items()})

    def test_the_installed_wormsim_runs_every_program(self):
        folder = self.scratch()
        for name in PROGRAMS:
            with self.subTest(program=name):
                installed_png = os.path.join(folder, f"{name}-installed.png")
                built_png = os.path.join(folder, f"{name}-built.png")
                arguments = ["--program", name, "--until", "2"]
                completed = run([self.path("games/wormsim"), *arguments, "--png", installed_png])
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
        shutil.copy2(self.path("games/wormsim"), alone)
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
            with self.subTest(program=name, ask="an answer that cannot be written"):
                failure = ("kan niet naar de standaarduitvoer schrijven" if dutch
                           else "cannot write to standard output")
                for ask in ("--help", "--version"):
                    with open("/dev/full", "wb") as full:
                        completed = subprocess.run([program, ask], stdout=full, stderr=subprocess.PIPE,
                                                   stdin=subprocess.DEVNULL, env=env, timeout=60)
                    self.assertEqual((completed.returncode, completed.stderr.decode()), (1, f"{name}: {failure}\n"))
            with self.subTest(program=name, ask="one edition's texts only"):
                with open(program, "rb") as file:
                    binary = file.read()
                self.assertIn(usage.encode(), binary)
                self.assertNotIn(other_usage.encode(), binary)

    def test_the_installed_saver_and_its_option_file(self):
        saver = self.path("libexec/xscreensaver/wormsaver")
        completed = run([saver, "--version"], env=no_display_environment())
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        self.assertEqual(completed.stdout.decode(), f"wormsaver {VERSION}\n")
        # The daemon runs it by the name in the option file, from the folder it lies in.
        with open(self.path("share/xscreensaver/config/wormsaver.xml"), "rb") as stream:
            root = ElementTree.fromstring(stream.read())
        self.assertEqual(root.get("name"), os.path.basename(saver))

    def test_other_arguments_are_ignored(self):
        # Without a display the program fails to open its window; with an argument it gets just as far.
        env = no_display_environment()
        for name in PROGRAMS:
            with self.subTest(program=name):
                plain = run([self.path(f"games/{name}")], env=env)
                with_arguments = run([self.path(f"games/{name}"), "--bogus", "x"], env=env)
                self.assertEqual(plain.returncode, 1, plain.stderr.decode())
                # The one line about the missing window, in the program's language.
                self.assertTrue(plain.stderr.decode().startswith(f"{name}: "), plain.stderr.decode())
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
        usage = run([self.path("games/wormsim"), "--help"]).stdout.decode()
        options = set(re.findall(r"--[a-z][a-z-]*", usage))
        self.assertGreaterEqual(len(options), 10, usage)
        for option in sorted(options):
            self.assertRegex(wormsim_page, r"\n {7}" + re.escape(option) + r"\b", f"{option} is not described")
        worm_page = render_manual_page(self, self.path("share/man/man6/worm.6.gz"))
        self.assertIn(f"NAME {', '.join(PROGRAMS)} - ", " ".join(worm_page.split()))
        for option in ("--help", "--version"):
            self.assertRegex(worm_page, r"\n {7}" + re.escape(option) + r"\b")
        # Where bsdgames' worm and its page are while ours is installed, as the README says.
        for aside in readme_bsdgames_paths().values():
            self.assertIn(aside, worm_page)

    def test_desktop_entries_validate_and_start_the_installed_programs(self):
        validator = shutil.which("desktop-file-validate")
        self.assertIsNotNone(validator, "desktop-file-validate is not installed (scripts/install-packages --test)")
        for name in DESKTOP_PROGRAMS:
            with self.subTest(entry=name):
                path = self.path(f"share/applications/{name}.desktop")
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

    def test_the_metainfo_validates_and_lists_what_the_desktop_entries_start(self):
        validator = shutil.which("appstreamcli")
        self.assertIsNotNone(validator, "appstreamcli is not installed (scripts/install-packages --test)")
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
            readme = file.read()
        with gzip.open(self.path("share/doc/worm/changelog.gz"), "rt", encoding="utf-8") as file:
            changelog = file.read()
        newest = re.search(r"^worm \(([^)]+)\).*?^ -- .*?  \w+, (\d+) (\w+) (\d{4}) ", changelog, re.M | re.S)
        months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
        newest_date = f"{newest[4]}-{months.index(newest[3]) + 1:02}-{int(newest[2]):02}"
        lang = "{http://www.w3.org/XML/1998/namespace}lang"
        for name in DESKTOP_PROGRAMS:
            component_id = f"{APP_ID_PREFIX}.{name}"
            path = self.path(f"share/metainfo/{component_id}.metainfo.xml")
            with self.subTest(component=component_id, check="appstreamcli validate"):
                completed = run([validator, "validate", "--no-net", "--pedantic", "--no-color", path])
                report = completed.stdout.decode() + completed.stderr.decode()
                self.assertEqual(completed.returncode, 0, report)
                self.assertEqual([line for line in report.splitlines() if re.match(r"[EW]: ", line)], [], report)
            with self.subTest(component=component_id, check="contents"):
                root = ElementTree.parse(path).getroot()
                self.assertEqual(root.get("type"), "desktop-application")
                self.assertEqual(root.findtext("id"), component_id)
                self.assertTrue(f"`{component_id}`" in readme, "the README does not name the id")
                launchable = root.find("launchable")
                self.assertEqual(launchable.get("type"), "desktop-id")
                entry = read_desktop_entry(self.path(f"share/applications/{launchable.text}"))
                self.assertEqual(entry["Exec"], self.path(f"games/{name}"))
                # The same name, summary, categories and keywords as the desktop entry, in both languages.
                self.assertEqual(root.findtext("name"), entry["Name"])
                summaries = {element.get(lang): element.text for element in root.findall("summary")}
                self.assertEqual(set(summaries), {None, "nl"})
                self.assertTrue(entry["Comment"].startswith(summaries[None] + " ("), entry["Comment"])
                self.assertTrue(entry["Comment[nl]"].startswith(summaries["nl"]), entry["Comment[nl]"])
                self.assertEqual({p.get(lang) for p in root.findall("description/p")}, {None, "nl"})
                self.assertEqual([c.text for c in root.findall("categories/category")],
                                 entry["Categories"].rstrip(";").split(";"))
                for language, key in ((None, "Keywords"), ("nl", "Keywords[nl]")):
                    self.assertEqual([k.text for k in root.findall("keywords/keyword") if k.get(lang) == language],
                                     entry[key].rstrip(";").split(";"))
                rating = root.find("content_rating")
                self.assertEqual((rating.get("type"), list(rating)), ("oars-1.1", []))
                self.assertEqual(root.findtext("project_license"), "GPL-2.0-or-later")
                # Every binary it names is installed and runs.
                binaries = [binary.text for binary in root.findall("provides/binary")]
                self.assertIn(name, binaries)
                for binary in binaries:
                    self.assertTrue(os.access(self.path(f"games/{binary}"), os.X_OK), binary)
                # The newest release is the changelog's newest entry.
                release = root.find("releases/release")
                self.assertEqual((release.get("version"), release.get("date")), (VERSION, newest_date))
                self.assertEqual(newest[1], VERSION)
                self.assertTrue(release.findall("description/ul/li"))
                # The screenshots are the project's documentation pictures, each with captions in both languages.
                screenshots = root.findall("screenshots/screenshot")
                self.assertEqual([os.path.basename(s.findtext("image")) for s in screenshots], ["title.png", "worm.png"])
                for screenshot in screenshots:
                    image = screenshot.find("image")
                    self.assertTrue(image.text.startswith("https://"), image.text)
                    picture = os.path.join(SOURCE, "docs", os.path.basename(image.text))
                    self.assertEqual(read_png(picture)[:2], (int(image.get("width")), int(image.get("height"))))
                    self.assertEqual({c.get(lang) for c in screenshot.findall("caption")}, {None, "nl"})

    def test_the_icons_are_what_make_icon_makes_from_a_real_screen(self):
        if not (shutil.which("convert") and shutil.which("compare")):
            self.skipTest("ImageMagick is not installed")
        folder = self.scratch()
        completed = run([os.path.join(SOURCE, "packaging/icon/make-icon"),
                         os.path.join(self.prefix, "games/wormsim"), folder])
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


def cache_value(name, build=None):
    with open(os.path.join(build or BUILD, "CMakeCache.txt"), encoding="utf-8") as file:
        for line in file:
            if line.startswith(name + ":"):
                return line.rstrip("\n").split("=", 1)[1]
    raise KeyError(name)


def build_package(folder, build=None):
    """The Debian package, built by CPack from BUILD into FOLDER; gives its path. Removes FOLDER on failure."""
    build = build or BUILD
    completed = run([CPACK, "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", folder],
                    cwd=build, timeout=300, preexec_fn=with_umask(0o002))
    packages = [name for name in os.listdir(folder) if name.endswith(".deb")]
    if completed.returncode != 0 or len(packages) != 1:
        shutil.rmtree(folder)
        raise AssertionError("cpack failed:\n" + completed.stdout.decode() + completed.stderr.decode())
    return os.path.join(folder, packages[0])


def elf_files(root):
    """Every ELF file under ROOT, relative to it."""
    found = []
    for relative in sorted(files_under(root)):
        path = os.path.join(root, relative)
        if not os.path.islink(path):
            with open(path, "rb") as file:
                if file.read(4) == b"\x7fELF":
                    found.append(relative)
    return found


def source_files(source):
    """The source tree's files, relative to it, as a release tarball holds them: git's list where it is a checkout
    (untracked files too, ignored ones not), otherwise every file outside build folders."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, stdin=subprocess.DEVNULL, timeout=60) if shutil.which("git") else None
    if listed is not None and listed.returncode == 0:
        return [name for name in listed.stdout.decode().split("\0") if name and os.path.isfile(os.path.join(source, name))]
    found = []
    for folder, folders, names in os.walk(source):
        folders[:] = [name for name in folders if name != ".git"
                      and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]
        found += [os.path.relpath(os.path.join(folder, name), source) for name in names]
    return found


def copy_as_tarball_tree(source, copy):
    """The source as `git archive | tar -x` gives it as root: files 0664, programs 0775, folders 0775."""
    for relative in source_files(source):
        target = os.path.join(copy, relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(source, relative), target)
        executable = os.stat(os.path.join(source, relative)).st_mode & 0o100
        os.chmod(target, 0o775 if executable else 0o664)
    for folder, folders, _ in os.walk(copy):
        for name in folders:
            os.chmod(os.path.join(folder, name), 0o775)


class PackageTests(unittest.TestCase):
    """One Debian package built by CPack for the whole class, from this build."""

    build = None

    @classmethod
    def setUpClass(cls):
        if not shutil.which("dpkg-deb"):
            raise unittest.SkipTest("dpkg-deb is not installed")
        cls.build = BUILD
        cls.work = tempfile.mkdtemp(prefix="worm-package-")
        cls.package = build_package(cls.work)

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
        self.assertEqual(self.field("Maintainer"), cache_value("WORM_PACKAGE_MAINTAINER", self.build))
        depends = [item.split()[0] for item in self.field("Depends").split(",")]
        self.assertTrue(any(name.startswith("libsdl2-") for name in depends), depends)
        self.assertTrue(any(name.startswith("libpng") for name in depends), depends)
        self.assertTrue(any(name.startswith("libx11-") for name in depends), depends)  # wormsaver's
        self.assertEqual(self.field("Suggests"), "xscreensaver")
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

    def test_every_mode_in_the_package_is_the_installs_own(self):
        listing = run(["dpkg-deb", "--contents", self.package]).stdout.decode().splitlines()
        wrong = []
        for line in listing:
            mode, _, _, _, _, path = line.split(None, 5)
            relative = path.split(" -> ")[0].removeprefix("./usr/").rstrip("/")
            if mode.startswith("l"):
                continue
            expected = {0o755: "rwxr-xr-x", 0o644: "rw-r--r--"}[expected_mode(relative, mode.startswith("d"))]
            if mode[1:] != expected:
                wrong.append(line)
        self.assertEqual(wrong, [])

    def test_the_unpacked_package_runs_and_names_usr_games(self):
        root = os.path.join(self.work, "root")
        completed = run(["dpkg-deb", "--extract", self.package, root])
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        png = os.path.join(self.work, "unpacked.png")
        completed = run([os.path.join(root, "usr/games/wormsim"), "--program", "worm2", "--until", "2", "--png", png])
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        self.assertEqual(read_png(png)[:2], (640, 480))
        for name in DESKTOP_PROGRAMS:
            entry = read_desktop_entry(os.path.join(root, f"usr/share/applications/{name}.desktop"))
            self.assertEqual(entry["Exec"], f"/usr/games/{name}")
        completed = run([os.path.join(root, "usr/games/kevrin"), "--version"], env=no_display_environment())
        self.assertEqual(completed.stdout.decode(), f"kevrin {VERSION}\n")

    def test_lintian_finds_no_error_or_warning(self):
        # Every tag lintian has, informational and pedantic ones too, is listed; errors and warnings fail, and so
        # does any hardening tag whatever its level.
        lintian = shutil.which("lintian")
        self.assertIsNotNone(lintian, "lintian is not installed (scripts/install-packages --test installs it)")
        completed = run([lintian, "--display-info", "--pedantic", "--no-tag-display-limit", self.package],
                        timeout=300)
        tags = [line for line in completed.stdout.decode().splitlines() if re.match(r"[A-Z]: ", line)]
        self.assertIn(completed.returncode, (0, 1), completed.stderr.decode())
        self.assertEqual([tag for tag in tags if tag[0] in "EW"], [], completed.stdout.decode())
        self.assertEqual([tag for tag in tags if "hardening-" in tag], [])

    def test_every_binary_is_built_with_debians_hardening_flags(self):
        if cache_value("WORM_HARDENING", self.build) == "OFF":
            self.skipTest("this build was configured with -DWORM_HARDENING=OFF")
        root = os.path.join(self.work, "hardening")
        completed = run(["dpkg-deb", "--extract", self.package, root])
        self.assertEqual(completed.returncode, 0, completed.stderr.decode())
        binaries = elf_files(root)
        programs = {"usr/" + relative for relative in installed_files() if relative.startswith(("games/", "lib/", "libexec/"))}
        self.assertEqual(set(binaries), programs)
        for relative in binaries:
            with self.subTest(binary=relative):
                path = os.path.join(root, relative)
                header = run(["readelf", "--file-header", "--program-headers", "--dynamic", "--wide", path])
                self.assertEqual(header.returncode, 0, header.stderr.decode())
                text = header.stdout.decode()
                self.assertRegex(text, r"Type:\s+DYN", "not a position-independent executable")
                self.assertIn("GNU_RELRO", text, "no read-only relocations (-z relro)")
                self.assertRegex(text, r"\(FLAGS\)\s+BIND_NOW", "symbols not bound at start (-z now)")
                symbols = run(["readelf", "--dyn-syms", "--wide", path]).stdout.decode()
                self.assertIn("__stack_chk_fail", symbols, "no stack protector")
                # Fortified calls show as their checking variants (__snprintf_chk and the like).
                self.assertRegex(symbols, r"\b__(?!stack_)[a-z]+_chk\b", "no fortified libc call")


class TarballTreePackageTests(PackageTests):
    """The same checks on a package built, under the umask 002, from a copy of the source tree as a release tarball
    unpacks it: its contents do not depend on the modes of the tree or on the umask."""

    @classmethod
    def setUpClass(cls):
        if not shutil.which("dpkg-deb"):
            raise unittest.SkipTest("dpkg-deb is not installed")
        cls.work = tempfile.mkdtemp(prefix="worm-tarball-tree-", dir=BUILD)
        try:
            source = os.path.join(cls.work, "source")
            cls.build = os.path.join(cls.work, "build")
            copy_as_tarball_tree(SOURCE, source)
            # The programs and the recorder only, configured as this build is.
            settings = [f"-D{name}={cache_value(name)}" for name in
                        ("CMAKE_BUILD_TYPE", "CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER", "WORM_HARDENING",
                         "WORM_PACKAGE_MAINTAINER")]
            for command in ([CMAKE, "-S", source, "-B", cls.build, "-G", cache_value("CMAKE_GENERATOR"),
                             "-DWORM_TESTS=OFF", "-DWORM_BENCHMARKS=OFF", *settings],
                            [CMAKE, "--build", cls.build, "--parallel", "6"]):
                completed = run(command, timeout=900, preexec_fn=with_umask(0o002))
                if completed.returncode != 0:
                    raise AssertionError(" ".join(command) + " failed:\n" + completed.stdout.decode()[-4000:]
                                         + completed.stderr.decode()[-4000:])
            cls.package = build_package(os.path.join(cls.work, "package"), cls.build)
        except BaseException:
            shutil.rmtree(cls.work, ignore_errors=True)
            raise


def readme_bsdgames_paths():
    """The README's table under "Beside bsdgames": bsdgames' path -> where it is while our package is installed."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as file:
        section = file.read().split("### Beside bsdgames", 1)[-1].split("\n#", 1)[0]
    paths = dict(re.findall(r"^\| `(/[^`]+)` \| `(/[^`]+)`", section, re.M))
    if sorted(paths) != ["/usr/games/worm", "/usr/share/man/man6/worm.6.gz"]:
        raise AssertionError(f"the README's table of bsdgames' moved files is not found: {paths}")
    return paths


class BesideBsdgamesTests(unittest.TestCase):
    """Our package and bsdgames in one throwaway Debian system of this machine's release, in either order."""

    # bsdgames' files at the paths ours takes, and where they are moved aside while ours is installed: as the
    # README's table under "Beside bsdgames" says (read in setUpClass).
    SHARED_PATHS = None
    # A user's PATH on Debian (/etc/profile), where /usr/games comes after /usr/bin.
    USER_PATH = "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"

    @classmethod
    def setUpClass(cls):
        cls.SHARED_PATHS = readme_bsdgames_paths()
        missing = [tool for tool in ("debootstrap", "unshare", "dpkg-deb") if not shutil.which(tool)]
        if missing:
            raise AssertionError(f"not installed: {', '.join(missing)} (scripts/install-packages --test)")
        if os.geteuid() != 0 and run(["sudo", "--non-interactive", "true"]).returncode != 0:
            raise AssertionError("debootstrap and chroot need root: run as root or with sudo that asks no password")
        cls.work = tempfile.mkdtemp(prefix="worm-beside-bsdgames-", dir=BUILD)
        cls.system = debian_chroot.DebianChroot(os.path.join(cls.work, "root"))
        try:
            package = build_package(os.path.join(cls.work, "package"))
            cls.system.bootstrap(debian_chroot.host_release(), debian_chroot.host_mirror(), timeout=600,
                                 proxy=debian_chroot.host_apt_proxy())
            cls.package = cls.system.copy_in(package)
            cls.system.run("apt-get update -qq")
            # What both packages need, fetched once: later installs and removals work on the cache alone.
            cls.system.run(f"apt-get install -qq --download-only --no-install-recommends bsdgames {cls.package}")
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.system.remove()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.system.run("dpkg --purge worm bsdgames >/dev/null 2>&1")

    def apt(self, command):
        return self.system.run(f"apt-get {command} -qq --no-install-recommends >/dev/null")

    def md5(self, path):
        """The file's MD5 sum in the system, or None when there is none."""
        status, out, _ = self.system.run(f"md5sum {path}", check=False)
        return out.split()[0] if status == 0 else None

    def bsdgames_sums(self):
        """bsdgames' own MD5 sums of the files at our paths, from what dpkg keeps of it."""
        _, out, _ = self.system.run("cat /var/lib/dpkg/info/bsdgames.md5sums")
        sums = {"/" + line.split(None, 1)[1]: line.split()[0] for line in out.splitlines()}
        return {path: sums[path] for path in self.SHARED_PATHS}

    def check_both_installed(self, bsdgames):
        completed = self.system.run(f"PATH={self.USER_PATH} worm --version")
        self.assertEqual(completed[1], f"worm {VERSION}\n", "worm does not start our program")
        _, page, _ = self.system.run("zcat /usr/share/man/man6/worm.6.gz")
        self.assertIn("kevrin", page, "worm(6) is not our manual page")
        for path, aside in self.SHARED_PATHS.items():
            self.assertEqual(self.md5(aside), bsdgames[path], f"bsdgames' {path} is not at {aside}")
        # dpkg knows both packages' files where they are: nothing missing or changed.
        self.assertEqual(self.system.run("dpkg --verify bsdgames worm")[1], "")
        self.check_diversions(present=True)

    def check_diversions(self, present):
        _, listed, _ = self.system.run("dpkg-divert --list")
        ours = sorted(line for line in listed.splitlines() if line.endswith(" by worm"))
        expected = sorted(f"diversion of {path} to {aside} by worm" for path, aside in self.SHARED_PATHS.items())
        self.assertEqual(ours, expected if present else [])

    def test_ours_after_bsdgames_then_removed_gives_bsdgames_its_paths_back(self):
        self.apt("install bsdgames")
        bsdgames = self.bsdgames_sums()
        self.apt(f"install {self.package}")
        self.check_both_installed(bsdgames)
        # The same package again (an upgrade to the same version): the diversions hold, once each.
        self.apt(f"install --reinstall {self.package}")
        self.check_both_installed(bsdgames)
        self.apt("remove worm")
        for path, aside in self.SHARED_PATHS.items():
            self.assertEqual(self.md5(path), bsdgames[path], f"bsdgames' {path} is not back")
            self.assertIsNone(self.md5(aside), f"{aside} is left behind")
        self.check_diversions(present=False)
        self.assertEqual(self.system.run("dpkg --verify bsdgames")[1], "")

    def test_bsdgames_after_ours_is_moved_aside_as_it_unpacks(self):
        self.apt(f"install {self.package}")
        self.check_diversions(present=True)
        ours = {path: self.md5(path) for path in self.SHARED_PATHS}
        self.apt("install bsdgames")
        self.check_both_installed(self.bsdgames_sums())
        self.assertEqual({path: self.md5(path) for path in self.SHARED_PATHS}, ours)
        # bsdgames going first takes only its own files; ours stay, and so do the diversions.
        self.apt("purge bsdgames")
        self.assertEqual({path: self.md5(path) for path in self.SHARED_PATHS}, ours)
        self.check_diversions(present=True)
        self.apt("purge worm")
        self.check_diversions(present=False)
        for path, aside in self.SHARED_PATHS.items():
            self.assertIsNone(self.md5(path))
            self.assertIsNone(self.md5(aside))


def read_programs(build):
    """The build's table of programs: (every name, the Dutch edition's, the listed ones), in the table's order."""
    path = os.path.join(build, "worm_programs.json")
    try:
        with open(path, encoding="utf-8") as stream:
            rows = json.load(stream)["programs"]
        return (tuple(row["name"] for row in rows), tuple(row["name"] for row in rows if row["edition"] == "dutch"),
                tuple(row["name"] for row in rows if row["listed"]))
    except FileNotFoundError:
        raise SystemExit(f"install_test.py: no table of programs at {path}: configure the build first") from None
    except (OSError, ValueError, KeyError, TypeError) as error:
        raise SystemExit(f"install_test.py: {path} is not a table of programs ({error!r})") from None


def main(argv):
    global BUILD, SOURCE, VERSION, CMAKE, CPACK, PROGRAMS, DUTCH_PROGRAMS, DESKTOP_PROGRAMS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--cmake", default=CMAKE)
    parser.add_argument("--cpack", default=CPACK)
    options, rest = parser.parse_known_args(argv)
    BUILD, SOURCE, VERSION = os.path.abspath(options.build), os.path.abspath(options.source), options.version
    CMAKE, CPACK = options.cmake, options.cpack
    PROGRAMS, DUTCH_PROGRAMS, DESKTOP_PROGRAMS = read_programs(BUILD)
    program = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
