#!/usr/bin/env python3
"""Fails when a file of src/ throws the generic error code without words.

    check_error_words.py [SRC]   SRC defaults to the src/ folder beside tests/

The generic code (-1, kGenericError) says nothing of what failed, so every throw of it carries
an error text: ThrowLException(kGenericError, "what: field value") and not
ThrowLException(kGenericError) or LException(-1).
"""
import os
import re
import sys

SOURCE_EXTS = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp")
BARE_RE = re.compile(r"\b(?:ThrowLException|LException)\s*\(\s*(?:-\s*1|kGenericError)\s*\)")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src"))
    faults = []
    checked = 0
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_EXTS):
                continue
            checked += 1
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in BARE_RE.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                rel = os.path.relpath(path, src).replace(os.sep, "/")
                faults.append(f"src/{rel}:{line}: {m.group(0)} gives no words: say what failed")
    for fault in faults:
        print(fault)
    print(f"error words check: {checked} files, {len(faults)} bare generic throws")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
