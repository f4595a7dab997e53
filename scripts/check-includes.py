#!/usr/bin/env python3
"""Checks the include directions of src/.

Each layer (a folder of src/) includes only itself and the layers before it
in LAYERS. Inside a layer, its sub-folders include each other without a
cycle, so each can be read, tested and moved with only the ones below it;
the files at a layer's top (runtime/Session.h, tablestore/Table.h, ...)
are the layer's common base and stay out of that rule. Prints each
offending include with the file and line; exits 1 when there is one.
Run with --graph to print the folder graph instead.
"""
import os
import re
import sys

# The order of the layers: a layer may include the ones before it. The
# modules and the launcher come last, side by side: none includes another.
LAYERS = ["tablestore", "foundation", "platform", "runtime", "finance", "controls",
          "cofferly", ("home", "bs421", "launcher")]

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rank_of():
    ranks = {}
    for i, entry in enumerate(LAYERS):
        for name in entry if isinstance(entry, tuple) else (entry,):
            ranks[name] = i
    return ranks


def unit_of(path):
    """('runtime', 'forms') for src/runtime/forms/Form.cpp, ('runtime', '') for its top."""
    rel = os.path.relpath(path, SRC).split(os.sep)
    return rel[0], (rel[1] if len(rel) > 2 else "")


def resolve(including, name):
    """The file an include names, tried as the build's include folders do."""
    layer = os.path.relpath(including, SRC).split(os.sep)[0]
    for base in (os.path.dirname(including), SRC, os.path.join(SRC, layer)):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(candidate) and candidate.startswith(SRC + os.sep):
            return candidate
    return None  # a system or generated header


def main():
    ranks = rank_of()
    edges = {}  # (layer, from-sub, to-sub) -> first (file, line)
    faults = []
    for folder, _, files in os.walk(SRC):
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, f)
            with open(path, encoding="utf-8") as text:
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    target = m and resolve(path, m.group(1))
                    if not target:
                        continue
                    (layer, sub), (tlayer, tsub) = unit_of(path), unit_of(target)
                    where = "%s:%d" % (os.path.relpath(path, ROOT), number)
                    if layer not in ranks or tlayer not in ranks:
                        faults.append("%s: %s is in no known layer" % (where, m.group(1)))
                    elif tlayer != layer and ranks[tlayer] >= ranks[layer]:
                        faults.append("%s: %s includes %s, a layer after it" % (where, layer, tlayer))
                    elif tlayer == layer and sub and tsub and sub != tsub:
                        edges.setdefault((layer, sub, tsub), where)
    if "--graph" in sys.argv:
        for (layer, a, b), where in sorted(edges.items()):
            print("%s/%s -> %s/%s  (%s)" % (layer, a, layer, b, where))
        return 0
    # A cycle among the sub-folders of a layer: report each edge that closes one.
    graph = {}
    for layer, a, b in edges:
        graph.setdefault((layer, a), set()).add((layer, b))

    def reaches(start, goal, seen):
        if start == goal:
            return True
        seen.add(start)
        return any(reaches(n, goal, seen) for n in graph.get(start, ()) if n not in seen)

    for (layer, a, b), where in sorted(edges.items()):
        if reaches((layer, b), (layer, a), set()):
            faults.append("%s: %s/%s and %s/%s include each other" % (where, layer, a, layer, b))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("includes: every layer and sub-folder includes only those before it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
