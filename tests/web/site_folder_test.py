"""The web site's folder: scripts/build-web and web/make-site write only into a folder that is missing, empty or
a site they made, and refuse any other with one line and status 1, leaving everything in it as it was. Needs no
Emscripten: the refusal comes before the build, and the site is put together here from stand-in program files.

    python3 -B -m tests.web.site_folder_test
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
MAKE_SITE = os.path.join(SOURCE, "web", "make-site")
PROGRAMS = [("worm", "dutch", "first"), ("kevrin", "english", "first"), ("worm2", "dutch", "second"),
            ("kevrin2", "english", "second")]


def snapshot(folder):
    """Every file under `folder` with its bytes and mode."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as stream:
                files[os.path.relpath(path, folder)] = (stream.read(), os.stat(path).st_mode)
    return files


class SiteFolder(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="site-folder-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        # Stand-ins for the built programs and the icons, and the identity the build writes.
        self.programs = os.path.join(self.work, "programs")
        os.makedirs(self.programs)
        for name, _, _ in PROGRAMS:
            for suffix in (".js", ".wasm"):
                with open(os.path.join(self.programs, name + suffix), "w") as stream:
                    stream.write(f"{name}{suffix}\n")
        self.icons = os.path.join(self.work, "icons")
        os.makedirs(self.icons)
        for size in (48, 192, 512):
            shutil.copyfile(os.path.join(SOURCE, "packaging", "icon", "worm-48.png"),
                            os.path.join(self.icons, f"icon-{size}.png"))
        self.identity = os.path.join(self.work, "identity.txt")
        with open(self.identity, "w") as stream:
            stream.write("name=Worm\nsummary=A worm\nsummary_nl=Een worm\n")
        # The table of programs as the build writes it (BUILD/worm_programs.json).
        self.table = os.path.join(self.work, "worm_programs.json")
        with open(self.table, "w") as stream:
            json.dump({"programs": [{"name": name, "module": name.upper(), "edition": edition, "variant": variant,
                                     "listed": variant == "first"} for name, edition, variant in PROGRAMS]}, stream)

    def make_site(self, site):
        return subprocess.run([sys.executable, MAKE_SITE, "--programs", self.programs, "--site", site,
                               "--icons", self.icons, "--glyphs", os.path.join(SOURCE, "console", "glyphs_8x16.inc"),
                               "--identity", self.identity, "--program-table", self.table],
                              capture_output=True, text=True)

    def build_web(self, site, cwd, script=os.path.join(SOURCE, "scripts", "build-web")):
        return subprocess.run([script, site], capture_output=True, text=True, cwd=cwd)

    def assert_refused(self, completed, folder_before, folder):
        self.assertEqual(completed.returncode, 1, completed.stderr)
        self.assertEqual(len(completed.stderr.strip().splitlines()), 1, completed.stderr)
        self.assertIn("refused", completed.stderr)
        self.assertEqual(completed.stdout, "")
        self.assertEqual(snapshot(folder), folder_before, "the refused folder changed")

    def test_folders_of_the_user_are_refused_and_left_as_they_were(self):
        # (what the folder holds, relative paths to their contents)
        cases = [("a file of the user's", {"notes.txt": "mine"}),
                 ("a hidden file", {".profile": "x"}),
                 ("an earlier site without its mark", {"index.html": "<p>mine</p>", "worm.js": "mine"}),
                 ("a forged mark", {".worm-site": "not ours\nnotes.txt\n", "notes.txt": "mine"}),
                 ("a folder of the user's", {"photos/a.png": "png"})]
        for label, contents in cases:
            with self.subTest(folder=label):
                folder = tempfile.mkdtemp(dir=self.work)
                for name, text in contents.items():
                    os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
                    with open(os.path.join(folder, name), "w") as stream:
                        stream.write(text)
                before = snapshot(folder)
                self.assert_refused(self.build_web(folder, self.work), before, folder)
                self.assert_refused(self.make_site(folder), before, folder)

    def test_build_web_in_a_checkout_refuses_the_checkout(self):
        # A copy of the scripts in a tree of their own, so that a failing refusal cannot touch the real checkout.
        tree = os.path.join(self.work, "checkout")
        for part in ("scripts/build-web", "web/make-site"):
            os.makedirs(os.path.dirname(os.path.join(tree, part)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, part), os.path.join(tree, part))
        os.makedirs(os.path.join(tree, ".git"))
        with open(os.path.join(tree, ".git", "HEAD"), "w") as stream:
            stream.write("ref: refs/heads/main\n")
        before = snapshot(tree)
        for site in (".", "scripts", ".git"):
            with self.subTest(site=site):
                self.assert_refused(self.build_web(site, tree, os.path.join(tree, "scripts", "build-web")),
                                    before, tree)

    def test_a_file_is_refused(self):
        path = os.path.join(self.work, "site.txt")
        with open(path, "w") as stream:
            stream.write("mine")
        before = snapshot(self.work)
        completed = self.make_site(path)
        self.assertEqual(completed.returncode, 1)
        self.assertIn("not a folder", completed.stderr)
        self.assertEqual(snapshot(self.work), before)

    def test_missing_empty_and_own_folders_are_written(self):
        for label, prepare in [("missing", lambda folder: None), ("empty", os.makedirs)]:
            with self.subTest(folder=label):
                folder = os.path.join(self.work, "site-" + label, "deeper" if label == "missing" else "")
                prepare(folder)
                completed = self.make_site(folder)
                self.assertEqual(completed.returncode, 0, completed.stderr)
                for name in ["index.html", "manifest.webmanifest", "service_worker.js", "favicon.ico"] + \
                        [name + suffix for name, _, _ in PROGRAMS for suffix in (".html", ".js", ".wasm")]:
                    self.assertTrue(os.path.isfile(os.path.join(folder, name)), name)
                with open(os.path.join(folder, "index.html"), encoding="utf-8") as stream:
                    index = stream.read()
                for about in ("Nederlands, eerste variant", "English, first variant", "Nederlands, tweede variant",
                              "English, second variant"):
                    self.assertIn(about, index)

    def test_a_missing_or_broken_table_of_programs_is_refused_and_writes_nothing(self):
        # (what stands at the table's path, what the one line says)
        cases = [("nothing", None, "no table of programs"),
                 ("not JSON", "programs: worm\n", "not a table of programs"),
                 ("an unknown edition", json.dumps({"programs": [{"name": "worm", "edition": "frisian",
                                                                  "variant": "first"}]}), "not a table of programs"),
                 ("no programs", json.dumps({"programs": []}), "names no program")]
        for label, text, reason in cases:
            with self.subTest(table=label):
                if os.path.exists(self.table):
                    os.remove(self.table)
                if text is not None:
                    with open(self.table, "w") as stream:
                        stream.write(text)
                site = os.path.join(self.work, "site-" + label.replace(" ", "-"))
                completed = self.make_site(site)
                self.assertEqual(completed.returncode, 1, completed.stderr)
                self.assertEqual(len(completed.stderr.strip().splitlines()), 1, completed.stderr)
                self.assertIn(reason, completed.stderr)
                self.assertFalse(os.path.exists(site), "a site was written without its table")

    def test_a_site_it_made_is_rebuilt_keeping_the_users_own_files(self):
        site = os.path.join(self.work, "site")
        self.assertEqual(self.make_site(site).returncode, 0)
        with open(os.path.join(site, "README.txt"), "w") as stream:
            stream.write("the user's note beside the site")
        # A file the last site had and the new one has not is removed; the rest is written anew.
        with open(os.path.join(site, ".worm-site"), "a") as stream:
            stream.write("old-page.html\n")
        with open(os.path.join(site, "old-page.html"), "w") as stream:
            stream.write("old")
        with open(os.path.join(self.programs, "worm.js"), "w") as stream:
            stream.write("worm.js, rebuilt\n")
        completed = self.make_site(site)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        with open(os.path.join(site, "README.txt")) as stream:
            self.assertEqual(stream.read(), "the user's note beside the site")
        self.assertFalse(os.path.exists(os.path.join(site, "old-page.html")))
        with open(os.path.join(site, "worm.js")) as stream:
            self.assertEqual(stream.read(), "worm.js, rebuilt\n")
        # A changed file makes a new version of the service worker: browsers fetch the new site.
        first_version = self.version(site)
        with open(os.path.join(self.programs, "worm.wasm"), "w") as stream:
            stream.write("changed\n")
        self.assertEqual(self.make_site(site).returncode, 0)
        self.assertNotEqual(self.version(site), first_version)

    def test_a_site_marked_by_the_makers_former_name_is_rebuilt(self):
        # The sites built before the maker was renamed carry its old name in their mark: still this build's sites.
        site = os.path.join(self.work, "site")
        self.assertEqual(self.make_site(site).returncode, 0)
        marker = os.path.join(site, ".worm-site")
        with open(marker) as stream:
            names = stream.read().splitlines()[1:]
        with open(marker, "w") as stream:
            stream.write("A web site made by scripts/build-web (web/make_site.py); it rewrites the files listed here.\n")
            stream.write("".join(name + "\n" for name in names + ["old-page.html"]))
        with open(os.path.join(site, "old-page.html"), "w") as stream:
            stream.write("old")
        completed = self.make_site(site)
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertFalse(os.path.exists(os.path.join(site, "old-page.html")))
        with open(marker) as stream:
            self.assertIn("(web/make-site)", stream.readline())

    def version(self, site):
        with open(os.path.join(site, "service_worker.js")) as stream:
            return [line for line in stream if line.startswith("const VERSION")][0]


if __name__ == "__main__":
    unittest.main(verbosity=2)
