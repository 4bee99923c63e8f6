#!/usr/bin/env python3
"""The rules of scripts/check-text-format, each on a small QML tree of its own."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-text-format")

MARKUP_VIEW = "screens/chat/VortelText.qml"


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


def view(body):
    return "import QtQuick\nItem {\n" + body + "\n}\n"


class Formats(unittest.TestCase):
    CASES = [
        # name, QML body, accepted in an ordinary file
        ("plain text", "Text { text: name; textFormat: Text.PlainText }", True),
        ("plain text edit", "TextEdit { textFormat: TextEdit.PlainText }", True),
        ("plain label", "Controls.Label {\n textFormat: Text.PlainText\n}", True),
        ("no format", "Text { text: name }", False),
        ("label without format", "Label { text: name }", False),
        ("text area without format", "TextArea { }", False),
        ("text edit without format", "TextEdit { }", False),
        ("auto format", "Text { textFormat: Text.AutoText }", False),
        ("styled text", "Text { textFormat: Text.StyledText }", False),
        ("rich text", "Text { textFormat: Text.RichText }", False),
        ("chosen at run time", "Text { textFormat: plain ? Text.PlainText : Text.RichText }", False),
        ("format on a child only", "Text { text: n\n Item { property int textFormat: 0 } }", False),
        ("format in a script block only", "Text { onTextChanged: { textFormat = Text.PlainText } }", False),
        ("text input has no format", "TextField { text: name }", True),
        ("enum use is no object", "Item { property int f: Text.PlainText; property int w: Text.Wrap }", True),
        ("commented out view", "// Text { text: name }\n/* Label { } */", True),
        ("view named in a string", "Item { property string s: \"Text { }\" }", True),
    ]

    def test_each_case(self):
        for name, body, accepted in self.CASES:
            with self.subTest(name):
                code, out = run_on({"screens/x/View.qml": view(body)})
                self.assertEqual(code, 0 if accepted else 1, out)
                if not accepted:
                    self.assertIn("screens/x/View.qml:", out)

    def test_the_line_of_the_view_is_named(self):
        code, out = run_on({"shared/widgets/W.qml": view("Item {}\nText {\n text: a\n}")})
        self.assertEqual(code, 1)
        self.assertIn("shared/widgets/W.qml:4:", out)

    def test_every_fault_is_listed(self):
        code, out = run_on({"a/A.qml": view("Text {}\nLabel {}"), "b/B.qml": view("TextEdit {}")})
        self.assertEqual(code, 1)
        self.assertEqual(len(out.strip().splitlines()), 3, out)


class RichTextAllowList(unittest.TestCase):
    def test_markup_view_may_show_rich_text(self):
        code, out = run_on({MARKUP_VIEW: view("Text { textFormat: Text.RichText }")})
        self.assertEqual(code, 0, out)

    def test_markup_view_may_choose_plain_or_rich_at_run_time(self):
        code, out = run_on({MARKUP_VIEW: view("Text { textFormat: plain ? Text.PlainText : Text.RichText }")})
        self.assertEqual(code, 0, out)

    def test_markup_view_chooses_no_automatic_format_at_run_time(self):
        code, out = run_on({MARKUP_VIEW: view("Text { textFormat: plain ? Text.PlainText : Text.AutoText }")})
        self.assertEqual(code, 1, out)

    def test_markup_view_still_states_a_format(self):
        code, out = run_on({MARKUP_VIEW: view("Text { text: t }")})
        self.assertEqual(code, 1, out)

    def test_markup_view_takes_no_automatic_format(self):
        code, out = run_on({MARKUP_VIEW: view("Text { textFormat: Text.AutoText }")})
        self.assertEqual(code, 1, out)

    def test_same_file_name_elsewhere_is_not_allowed(self):
        code, out = run_on({"shared/widgets/VortelText.qml": view("Text { textFormat: Text.RichText }")})
        self.assertEqual(code, 1, out)


if __name__ == "__main__":
    unittest.main()
