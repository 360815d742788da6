#!/usr/bin/env python3
"""Fails when a file of src/ includes a folder above its own layer.

    check_layers.py [SRC]        SRC defaults to the src/ folder beside tests/

The order is the `layers` block of SRC/README.md: one layer per line, bottom first, folders of one
line being siblings. Each quoted include of a source file under SRC must name a file by its path
from SRC (a bare name of the file's own folder is reported too: it hides the folder it reaches)
and must land in the file's own folder entry or a lower layer. A *_win32.cpp file may also
include win32. Includes that name no file of SRC (system headers) are not checked.
"""
import os
import re
import sys

SOURCE_EXTS = (".h", ".hpp", ".inc", ".c", ".cc", ".cpp")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
WINDOWS_LAYER = "win32"


def read_layers(readme):
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"^```layers\n(.*?)^```", text, re.M | re.S)
    if not m:
        sys.exit(f"{readme}: no ```layers block")
    layer_of = {}
    for number, line in enumerate(l for l in m.group(1).splitlines() if l.strip()):
        for folder in line.split():
            if folder in layer_of:
                sys.exit(f"{readme}: {folder} is listed twice")
            layer_of[folder] = number
    return layer_of


def entry_of(path, layer_of):
    """The listed folder that holds a path relative to SRC (its longest listed prefix)."""
    parts = path.split("/")[:-1]
    while parts:
        folder = "/".join(parts)
        if folder in layer_of:
            return folder
        parts.pop()
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src"))
    layer_of = read_layers(os.path.join(src, "README.md"))
    faults = []
    checked = 0
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_EXTS):
                continue
            rel = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            own = entry_of(rel, layer_of)
            if own is None:
                faults.append(f"src/{rel}: its folder is not in the layer order of src/README.md")
                continue
            checked += 1
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE_RE.match(line)
                    if not m:
                        continue
                    spelled = m.group(1)
                    where = f"src/{rel}:{number}: \"{spelled}\""
                    if not os.path.isfile(os.path.join(src, spelled)):
                        if os.path.isfile(os.path.join(root, spelled)):
                            faults.append(f"{where} is not a path from src/: write its folder")
                        continue
                    target = entry_of(os.path.normpath(spelled).replace(os.sep, "/"), layer_of)
                    if target is None or target == own:
                        continue
                    if target == WINDOWS_LAYER and name.endswith("_win32.cpp"):
                        continue
                    mine, theirs = layer_of[own], layer_of[target]
                    if theirs > mine:
                        faults.append(f"{where}: {own} (layer {mine + 1}) includes {target} (layer {theirs + 1}) above it")
                    elif theirs == mine:
                        faults.append(f"{where}: {own} includes its sibling {target} (both layer {mine + 1})")
    for fault in faults:
        print(fault)
    print(f"layer check: {checked} files, {len(layer_of)} folders, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
