#!/usr/bin/env python3
"""The rules of scripts/check-layers, each on a small source tree of its own."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")


def run_on(files):
    """Writes `files` ({path under src/: text}) and runs the checker; (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def including(*targets):
    return "".join(f'#include "{t}"\n' for t in targets)


class Directions(unittest.TestCase):
    CASES = [
        # includer, included, allowed
        ("app/a.cpp", "services/s.h", True),
        ("app/a.cpp", "screens/f/v.h", True),
        ("screens/f/v.cpp", "services/s.h", True),
        ("screens/f/v.cpp", "features/g/data/r.h", True),
        ("screens/f/v.cpp", "screens/f/w/x.h", True),
        ("services/s.cpp", "features/f/data/r.h", True),
        ("features/f/data/r.cpp", "data/http/c.h", True),
        ("data/http/c.cpp", "platform/p.h", True),
        ("data/http/c.cpp", "shared/w.h", True),
        ("platform/p.cpp", "core/e.h", True),
        ("l10n/t.cpp", "core/e.h", True),
        ("core/x.cpp", "core/e.h", True),
        ("app/a.cpp", "core/e.h", True),
        ("core/x.cpp", "data/http/c.h", False),
        ("data/http/c.cpp", "features/f/data/r.h", False),
        ("data/http/c.cpp", "services/s.h", False),
        ("features/f/data/r.cpp", "services/s.h", False),
        ("screens/f/v.cpp", "app/a.h", False),
        ("services/s.cpp", "app/a.h", False),
        ("services/s.cpp", "screens/f/v.h", False),
        ("features/f/data/r.cpp", "screens/f/v.h", False),
        ("screens/f/v.cpp", "screens/g/v.h", False),
        ("platform/p.cpp", "shared/w.h", False),
        ("shared/w.cpp", "l10n/t.h", False),
        ("l10n/t.cpp", "platform/p.h", False),
        ("plugins/m/e.cpp", "plugins/m/p.h", True),
        ("plugins/m/e.cpp", "features/f/data/i.h", True),
        ("plugins/m/e.cpp", "data/http/c.h", True),
        ("plugins/m/e.cpp", "platform/p.h", True),
        ("plugins/m/e.cpp", "shared/w.h", True),
        ("plugins/m/e.cpp", "core/e.h", True),
        ("plugins/m/e.cpp", "services/s.h", False),
        ("plugins/m/e.cpp", "screens/f/v.h", False),
        ("plugins/m/e.cpp", "app/a.h", False),
        ("plugins/m/e.cpp", "plugins/n/q.h", False),
        ("app/a.cpp", "plugins/m/p.h", False),
        ("core/x.cpp", "plugins/m/p.h", False),
        ("platform/p.cpp", "plugins/m/p.h", False),
    ]

    def test_each_direction(self):
        for includer, included, allowed in self.CASES:
            with self.subTest(includer=includer, included=included):
                code, out = run_on({includer: including(included), included: ""})
                self.assertEqual(code, 0 if allowed else 1, out)
                if not allowed:
                    self.assertIn(f"{includer}:1:", out)


class Features(unittest.TestCase):
    def test_another_features_domain_and_data_only(self):
        for part, allowed in [("domain", True), ("data", True), ("other", False)]:
            with self.subTest(part=part):
                target = f"features/b/{part}/x.h"
                code, out = run_on({"features/a/data/r.cpp": including(target), target: ""})
                self.assertEqual(code, 0 if allowed else 1, out)

    def test_a_cycle_between_features_fails_with_its_includes(self):
        code, out = run_on({
            "features/a/data/r.cpp": including("features/b/domain/x.h"),
            "features/b/domain/x.h": "",
            "features/b/data/s.cpp": including("features/c/domain/y.h"),
            "features/c/domain/y.h": "",
            "features/c/data/t.cpp": including("features/a/domain/z.h"),
            "features/a/domain/z.h": "",
        })
        self.assertEqual(code, 1, out)
        self.assertIn("cycle (a, b, c)", out)
        self.assertIn("features/c/data/t.cpp:1:", out)

    def test_one_way_between_features_passes(self):
        code, out = run_on({
            "features/a/data/r.cpp": including("features/b/domain/x.h"),
            "features/b/domain/x.h": including("features/b/domain/y.h"),
            "features/b/domain/y.h": "",
        })
        self.assertEqual(code, 0, out)


class Names(unittest.TestCase):
    def test_what_an_include_may_name(self):
        cases = [
            ({"data/a.cpp": including("a.h"), "data/a.h": ""}, 0),           # beside the includer
            ({"platform/p.cpp": including("p.moc")}, 0),                      # generated
            ({"data/a.cpp": including("gone.h")}, 1),                         # nothing beside it
            ({"data/a.cpp": including("data/gone.h")}, 1),                    # nothing under src/
            ({"data/a.cpp": including("data/../core/e.h"), "core/e.h": ""}, 1),
            ({"tools/a.cpp": including("core/e.h"), "core/e.h": ""}, 1),      # not a layer
        ]
        for files, expected in cases:
            with self.subTest(files=sorted(files)):
                code, out = run_on(files)
                self.assertEqual(code, expected, out)

    def test_only_quoted_includes_in_sources_count(self):
        code, out = run_on({
            "core/e.h": "#include <QString>\n// #include \"data/x.h\" is only a comment here\n",
            "core/notes.md": '#include "data/x.h"\n',
        })
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
