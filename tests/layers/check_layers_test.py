#!/usr/bin/env python3
"""The layer check on small trees: each breaks one rule and must be reported in its words."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# base < pixel/common < pixel/xfer < win32 < app; a file is "path: include ...".
LAYERS = "base\npixel/common\npixel/xfer\nwin32\napp\n"
CLEAN = {
    "base/Strings.h": [],
    "pixel/common/Div.h": ["base/Strings.h"],
    "pixel/xfer/Modes.h": ["pixel/common/Div.h"],
    "win32/Windows_win32.h": ["base/Strings.h"],
    "app/App.cpp": ["pixel/xfer/Modes.h", "win32/Windows_win32.h"],
}

CASES = [
    # (what, layers, files changed from CLEAN, words the report must hold)
    ("a clean tree", LAYERS, {}, None),
    ("an include of a higher layer", LAYERS, {"pixel/common/Div.h": ["pixel/xfer/Modes.h"]},
     "pixel/common (layer 2) includes pixel/xfer (layer 3) above it"),
    ("a folder with another between its parts",
     "base\npixel/common\nwin32\npixel/xfer\napp\n", {},
     "pixel is mixed-height: win32 (layer 3) between pixel/common (layer 2) and pixel/xfer (layer 4)"),
    ("a circle through a Windows file", LAYERS,
     {"pixel/xfer/Modes_win32.cpp": ["win32/Windows_win32.h"],
      "win32/Windows_win32.h": ["pixel/xfer/Modes.h"]},
     "the top-level folders include one another in a circle, pixel -> win32 -> pixel"),
    ("a bare name of the own folder", LAYERS, {"pixel/xfer/Modes.cpp": ["Modes.h"]},
     "\"Modes.h\" is not a path from src/: write its folder"),
]


def run_on(layers, files):
    with tempfile.TemporaryDirectory() as src:
        with open(os.path.join(src, "README.md"), "w") as f:
            f.write("```layers\n" + layers + "```\n")
        for path, includes in files.items():
            os.makedirs(os.path.join(src, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(src, path), "w") as f:
                f.writelines(f'#include "{i}"\n' for i in includes)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check_layers.main([src])
        return code, out.getvalue()


class LayerCheck(unittest.TestCase):
    def test_cases(self):
        for what, layers, changes, words in CASES:
            with self.subTest(what):
                code, report = run_on(layers, {**CLEAN, **changes})
                if words is None:
                    self.assertEqual(code, 0, report)
                else:
                    self.assertEqual(code, 1, report)
                    self.assertIn(words, report)


if __name__ == "__main__":
    unittest.main()
