"""The reference check of the developers' map (scripts/check-references): on a small tree of its own, each kind of
reference it must accept and each it must refuse, and then on docs/architecture.md itself."""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

TREE = pathlib.Path(__file__).resolve().parents[2]
CHECK = TREE / "scripts" / "check-references"

# The small tree the references point into.
FILES = {
    "lib/widget.h": """
        // A widget.
        #pragma once
        #include <string>
        namespace lib {
        class Widget {
        public:
            explicit Widget(int size);
            [[nodiscard]] const std::string& label() const;
            void resize(int size);
        };
        [[nodiscard]] int widgetCount();
        }  // namespace lib
        """,
    "lib/widget.cpp": """
        #include "lib/widget.h"
        namespace lib {
        namespace {
        int helper(int x) { return x + 1; }
        }  // namespace
        Widget::Widget(int size) { resize(helper(size)); }
        void Widget::resize(int size) {
            if (size > 0) redraw();
            settle();
            return tidy(size);
        }
        int widgetCount() { return 1; }
        }  // namespace lib
        """,
    "site/page.js": """
        function keyOf(event) {
          return event.key;
        }
        class Page {
          onKeyDown(event) {
            this.send(keyOf(event));
          }
        }
        """,
    "tools/run.py": """
        def main(arguments):
            return launch(arguments)
        """,
}


class CheckReferencesTest(unittest.TestCase):
    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.root = pathlib.Path(directory.name)
        for path, text in FILES.items():
            (self.root / path).parent.mkdir(parents=True, exist_ok=True)
            (self.root / path).write_text(textwrap.dedent(text))

    def check(self, document_text):
        document = self.root / "map.md"
        document.write_text(document_text)
        return subprocess.run([sys.executable, str(CHECK), "--root", str(self.root), str(document)],
                              capture_output=True, text=True)

    def test_references_that_hold(self):
        cases = [
            "`lib/widget.h:widgetCount`",          # a declaration
            "`lib/widget.cpp:widgetCount`",        # a definition
            "`lib/widget.cpp:helper`",             # in an unnamed namespace
            "`lib/widget.cpp:Widget::resize`",     # out of its class
            "`lib/widget.cpp:Widget::Widget`",     # a constructor
            "`lib/widget.h:Widget::label`",        # declared in its class, returning a reference
            "`lib/widget.h:lib::widgetCount`",     # with its namespace
            "`site/page.js:keyOf`",                # a script's function
            "`site/page.js:Page::onKeyDown`",      # a script's method
            "`tools/run.py:main`",
        ]
        for reference in cases:
            with self.subTest(reference=reference):
                result = self.check(f"See {reference} for it.\n")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("1 references", result.stdout)

    def test_references_that_do_not_hold(self):
        cases = [
            ("`lib/gadget.cpp:widgetCount`", "there is no file lib/gadget.cpp"),
            ("`lib/widget.cpp:widgetTotal`", "lib/widget.cpp does not define widgetTotal"),
            # Only called there, never declared or defined.
            ("`lib/widget.cpp:redraw`", "does not define redraw"),
            ("`lib/widget.cpp:tidy`", "does not define tidy"),
            ("`lib/widget.cpp:settle`", "does not define settle"),
            ("`tools/run.py:launch`", "does not define launch"),
            ("`site/page.js:send`", "does not define send"),
            # The function exists, but not in that class.
            ("`lib/widget.cpp:Gadget::resize`", "does not define Gadget::resize"),
            ("`lib/../lib/widget.h:widgetCount`", "may not leave the tree"),
        ]
        for reference, why in cases:
            with self.subTest(reference=reference):
                result = self.check(f"# Map\n\nFine: `lib/widget.h:widgetCount`.\nBroken: {reference}.\n")
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"map.md:4: {reference}: ", result.stderr)
                self.assertIn(why, result.stderr)
                self.assertNotIn("map.md:3:", result.stderr)  # the good one on line 3 passes

    def test_every_broken_reference_is_named(self):
        result = self.check("`lib/a.h:one` and `lib/widget.cpp:two`\n`lib/widget.h:three`\n")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 3, result.stderr)

    def test_a_document_without_references_fails(self):
        # A map whose references all lost their form would otherwise pass with nothing checked.
        result = self.check("Only `lib/widget.h` and `widgetCount`, no reference.\n")
        self.assertEqual(result.returncode, 1)
        self.assertIn("holds no references", result.stderr)

    def test_the_developers_map(self):
        result = subprocess.run([sys.executable, str(CHECK), str(TREE / "docs" / "architecture.md")],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
