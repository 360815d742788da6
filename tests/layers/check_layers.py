#!/usr/bin/env python3
"""Fails when the folders of src/ stop being its layers.

    check_layers.py [SRC]          SRC defaults to the src/ folder beside tests/
    check_layers.py --graph [SRC]  prints which top-level folder includes which, bottom first

The order is the `layers` block of SRC/README.md: one layer per line, bottom first, folders of one
line being siblings. Three rules:
- Each quoted include of a source file under SRC names a file by its path from SRC (a bare name of
  the file's own folder is reported too: it hides the folder it reaches) and lands in the file's
  own folder entry or a lower layer. A *_win32.cpp file may also include win32.
- No folder is mixed-height: the entries under one folder (`pixel/common` .. `pixel/rank` under
  `pixel`) are one run of layers, with no other folder's entry between them, so that a top-level
  folder is a layer and a path tells whether an include is allowed.
- The include graph between top-level folders, the Windows files' includes among them, has no
  circle.
Includes that name no file of SRC (system headers) are not checked.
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


def mixed_heights(layer_of):
    """Faults for each folder whose entries have another folder's entry strictly between them."""
    faults = []
    folders = sorted({"/".join(e.split("/")[:n]) for e in layer_of for n in range(1, e.count("/") + 1)})
    for folder in folders:
        inside = [e for e in layer_of if e == folder or e.startswith(folder + "/")]
        low, high = min(layer_of[e] for e in inside), max(layer_of[e] for e in inside)
        between = sorted((layer_of[e], e) for e in layer_of
                         if e not in inside and low < layer_of[e] < high)
        if between:
            lowest = min(inside, key=lambda e: layer_of[e])
            highest = max(inside, key=lambda e: layer_of[e])
            names = ", ".join(f"{e} (layer {n + 1})" for n, e in between)
            faults.append(f"src/README.md: {folder} is mixed-height: {names} between "
                          f"{lowest} (layer {low + 1}) and {highest} (layer {high + 1})")
    return faults


def circle_of(edges):
    """One circle of the graph {folder: {folder: example}} as a list of folders, or None."""
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(edges.get(node, {})):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        state[node] = "done"
        path.pop()
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def top_of(path):
    return path.split("/", 1)[0]


def main(argv):
    graph_only = "--graph" in argv
    argv = [a for a in argv if a != "--graph"]
    here = os.path.dirname(os.path.abspath(__file__))
    src = os.path.abspath(argv[0] if argv else os.path.join(here, "..", "..", "src"))
    layer_of = read_layers(os.path.join(src, "README.md"))
    faults = mixed_heights(layer_of)
    folder_edges = {}  # top-level folder -> {included top-level folder: one include that does it}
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
                    normal = os.path.normpath(spelled).replace(os.sep, "/")
                    if top_of(normal) != top_of(rel):
                        folder_edges.setdefault(top_of(rel), {}).setdefault(top_of(normal), where)
                    target = entry_of(normal, layer_of)
                    if target is None or target == own:
                        continue
                    if target == WINDOWS_LAYER and name.endswith("_win32.cpp"):
                        continue
                    mine, theirs = layer_of[own], layer_of[target]
                    if theirs > mine:
                        faults.append(f"{where}: {own} (layer {mine + 1}) includes {target} (layer {theirs + 1}) above it")
                    elif theirs == mine:
                        faults.append(f"{where}: {own} includes its sibling {target} (both layer {mine + 1})")
    if graph_only:
        height = {}
        for entry, number in layer_of.items():
            height[top_of(entry)] = min(number, height.get(top_of(entry), number))
        for folder in sorted(height, key=lambda f: (height[f], f)):
            below = sorted(folder_edges.get(folder, {}), key=lambda f: (height.get(f, -1), f))
            print(f"{folder}: {' '.join(below)}")
        return 0
    circle = circle_of(folder_edges)
    if circle:
        steps = "\n".join(f"  {folder_edges[a][b]}" for a, b in zip(circle, circle[1:]))
        faults.append(f"the top-level folders include one another in a circle, {' -> '.join(circle)}:\n{steps}")
    for fault in faults:
        print(fault)
    print(f"layer check: {checked} files, {len(layer_of)} folders, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
