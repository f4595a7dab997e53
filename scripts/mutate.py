#!/usr/bin/env python3
"""Mutation check, run by hand (not in CI).

Applies one listed mutation at a time to a copy of the tree, rebuilds only
the test binary the mutation names, runs it, and reports the mutations that
no test caught. The lists are plain files in scripts/mutations/, one per
layer:

    id: startup-progname-reset
    file: src/launcher/StartupSequence.cpp
    test: launcher_tests
    - m_session.vars.set("progname", Value("MENU"));
    +

Blocks are separated by blank lines. The "-" lines are the exact text to
find (it must occur exactly once in the file, leading blanks ignored per
line); the "+" lines replace it ("+" alone: an empty line, i.e. the text is
deleted). Lines starting with "#" are comments.

    scripts/mutate.py [LIST ...] [--only ID] [--tree DIR] [--keep DIR] [-j N]

Without LIST every file in scripts/mutations/ is used. Exit status 0 when
every mutation was caught, 1 when some survived, 2 on a bad list.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LISTS = ROOT / "scripts" / "mutations"


class Mutation:
    def __init__(self, source, fields, find, replace):
        self.source = source
        self.id = fields.get("id", "?")
        self.file = fields.get("file")
        self.test = fields.get("test")
        self.find = find
        self.replace = replace

    def problem(self):
        if not self.file or not self.test or not self.find:
            return "needs id, file, test and at least one '-' line"
        return None


def parse(path):
    mutations, fields, find, replace = [], {}, [], []

    def flush():
        nonlocal fields, find, replace
        if fields or find:
            mutations.append(Mutation(path.name, fields, find, replace))
        fields, find, replace = {}, [], []

    for raw in path.read_text().splitlines():
        line = raw.rstrip("\n")
        if not line.strip():
            flush()
        elif line.startswith("#"):
            continue
        elif line.startswith("-"):
            find.append(line[1:].strip())
        elif line.startswith("+"):
            replace.append(line[2:] if line.startswith("+ ") else line[1:])
        else:
            key, _, value = line.partition(":")
            fields[key.strip()] = value.strip()
    flush()
    return mutations


def locate(text, find):
    """Span of the lines matching `find` (blanks around each line ignored)."""
    pattern = r"\n".join(r"[ \t]*" + re.escape(f) + r"[ \t]*" for f in find)
    return [m.span() for m in re.finditer(pattern, text)]


def run(cmd, cwd, env=None, timeout=1800):
    return subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, timeout=timeout)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("lists", nargs="*", type=Path)
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--keep", type=Path, help="copy of the tree to reuse (kept afterwards)")
    ap.add_argument("--tree", type=Path, default=ROOT,
                    help="the tree to copy and mutate (default: this one)")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()

    lists = args.lists or sorted(LISTS.glob("*.txt"))
    mutations = [m for p in lists for m in parse(p)]
    if args.only:
        mutations = [m for m in mutations if m.id in args.only]
    bad = [(m, m.problem()) for m in mutations if m.problem()]
    for m, why in bad:
        print(f"{m.source}: {m.id}: {why}", file=sys.stderr)
    if bad or not mutations:
        return 2

    copy = args.keep or Path(tempfile.mkdtemp(prefix="cofferly-mutate-"))
    if not (copy / "CMakeLists.txt").exists():
        shutil.copytree(args.tree, copy, dirs_exist_ok=True,
                        ignore=shutil.ignore_patterns(".git", "build*", "demo"))
    # Tests that read other programs' files look beside the tree.
    shared = args.tree.resolve().parent / "shared"
    if shared.exists() and not (copy.parent / "shared").exists():
        try:
            (copy.parent / "shared").symlink_to(shared)
        except OSError:
            pass
    build = copy / "build-mutate"
    r = run(["cmake", "-S", ".", "-B", str(build), "-G", "Ninja",
             "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCOFFERLY_BENCH=OFF"]
            + (["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"] if shutil.which("ccache") else []), copy)
    if r.returncode:
        print(r.stdout)
        return 2
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    survived, caught, broken = [], [], []
    for m in mutations:
        path = copy / m.file
        original = path.read_text()
        spans = locate(original, m.find)
        if len(spans) != 1:
            print(f"{m.id}: the '-' text occurs {len(spans)} times in {m.file}", file=sys.stderr)
            broken.append(m)
            continue
        a, b = spans[0]
        path.write_text(original[:a] + "\n".join(m.replace) + original[b:])
        try:
            r = run(["cmake", "--build", str(build), "--target", m.test, f"-j{args.j}"], copy)
            if r.returncode:
                verdict = "does not build"
                broken.append(m)
            else:
                t = run([str(build / "bin" / m.test)], copy, env=env)
                if t.returncode:
                    verdict = "caught"
                    caught.append(m)
                else:
                    verdict = "SURVIVED"
                    survived.append(m)
        finally:
            path.write_text(original)
        print(f"{verdict:>15}  {m.source}: {m.id}", flush=True)

    print(f"\n{len(mutations)} mutations: {len(caught)} caught, {len(survived)} survived, "
          f"{len(broken)} not built or not found")
    for m in survived:
        print(f"  survived: {m.source}: {m.id}")
    if not args.keep:
        shutil.rmtree(copy, ignore_errors=True)
    return 1 if survived or broken else 0


if __name__ == "__main__":
    sys.exit(main())
