#!/usr/bin/env python3
"""Mutation testing of engine/: one small change at a time to a copy of the
sources, a rebuild of the native unit tests in a tree of its own, and a run
of them. A mutant that the tests still pass "survived": either a test is
missing or the change does not alter behaviour.

usage: mutate.py [--build DIR] [--max N] [--timeout S] [--list] [--retry LOG] [FILE...]

FILE names engine sources (engine/expression.cpp ...); by default every
engine/*.cpp, engine/reports/*.cpp and engine/records/*.cpp. The working tree is never modified: the repository's sources
are copied into DIR/src, and each mutant is written there and undone after
its run. With more sites than --max, an evenly spread selection is tried.
--retry LOG tries again only the mutants that survived in the printed
output LOG of an earlier run (after tests were added to kill them).
Standard library only.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# What the native unit tests need from the repository.
COPIED = ["CMakeLists.txt", "cmake", "resources", "engine", "app", "tests/CMakeLists.txt",
          "tests/unit", "tests/support", "tests/alloc", "tests/diff", "tests/structure",
          "tests/driver/test_tools.cpp", "tests/driver/test_tools.h"]

# (name, pattern, replacement): each match of pattern on a code line is one
# mutant. Comparisons and arithmetic are matched with the blanks that
# clang-format puts around binary operators, which keeps templates, includes,
# pointers and unary minus out.
OPERATORS = [
    ("flip <=", r" <= ", " < "),
    ("flip >=", r" >= ", " > "),
    ("flip <", r" < ", " <= "),
    ("flip >", r" > ", " >= "),
    ("flip ==", r" == ", " != "),
    ("flip !=", r" != ", " == "),
    ("+ to -", r" \+ ", " - "),
    ("- to +", r" - ", " + "),
    ("* to /", r" \* ", " / "),
    ("/ to *", r" / ", " * "),
    ("&& to ||", r" && ", " || "),
    ("|| to &&", r" \|\| ", " && "),
    ("drop failed = true", r"\b(failed|ctx\.failed) = true;", ";"),
    ("true to false", r"\breturn true;", "return false;"),
    ("false to true", r"\breturn false;", "return true;"),
    ("++ to --", r"\+\+(?=[A-Za-z_])", "--"),
]
# Integer constants outside names, floating-point numbers and strings.
INTEGER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
STRING = re.compile(r'L?"(?:[^"\\]|\\.)*"|L?\'(?:[^\'\\]|\\.)*\'')


def code_part(line):
    """The line with strings blanked and any // comment cut, same length."""
    blanked = STRING.sub(lambda m: "_" * len(m.group(0)), line)
    cut = blanked.find("//")
    return blanked if cut < 0 else blanked[:cut] + " " * (len(blanked) - cut)


def sites(path):
    """Every mutant of one file: (line index, column, old, new, name)."""
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_block_comment = False
    for index, line in enumerate(lines):
        stripped = line.strip()
        if in_block_comment:
            in_block_comment = "*/" not in stripped
            continue
        if stripped.startswith("/*"):
            in_block_comment = "*/" not in stripped
            continue
        if stripped.startswith("#") or stripped.startswith("//"):
            continue
        code = code_part(line)
        for name, pattern, replacement in OPERATORS:
            for m in re.finditer(pattern, code):
                found.append((index, m.start(), m.group(0), m.expand(replacement), name))
        for m in INTEGER.finditer(code):
            value = int(m.group(1))
            found.append((index, m.start(), m.group(1), str(value + 1), "constant + 1"))
            if value > 0:
                found.append((index, m.start(), m.group(1), str(value - 1), "constant - 1"))
    return lines, found


def run(command, timeout=None, cwd=None):
    try:
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return None, "timeout"


def prepare(build):
    src = os.path.join(build, "src")
    if os.path.isdir(src):
        shutil.rmtree(src)
    for item in COPIED:
        source = os.path.join(ROOT, item)
        target = os.path.join(src, item)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.isdir(source):
            shutil.copytree(source, target)
        else:
            shutil.copy2(source, target)
    tree = os.path.join(build, "tree")
    # -O0 and no debug information: each mutant recompiles one file fast.
    code, out = run(["cmake", "-S", src, "-B", tree, "-DCMAKE_BUILD_TYPE=None",
                     "-DCMAKE_CXX_FLAGS=-O0"])
    if code != 0:
        sys.exit("configure failed:\n" + out)
    return src, tree


def build_tests(tree, jobs):
    return run(["cmake", "--build", tree, "--target", "unit_tests", "-j", str(jobs)],
               timeout=600)


def test(tree, timeout):
    binary = os.path.join(tree, "tests", "unit_tests")
    return run([binary, "--gtest_brief=1", "--gtest_fail_fast"], timeout=timeout)


def spread(items, limit):
    if limit <= 0 or len(items) <= limit:
        return items
    step = len(items) / limit
    return [items[int(i * step)] for i in range(limit)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "mutate"))
    parser.add_argument("--max", type=int, default=300)
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--list", action="store_true", help="print the mutants, run none")
    parser.add_argument("--retry", metavar="LOG", help="only the survivors listed in LOG")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()

    files = args.files or sorted(
        os.path.join(folder, n) for folder in ("engine", os.path.join("engine", "reports"),
                                                 os.path.join("engine", "records"))
        for n in os.listdir(os.path.join(ROOT, folder)) if n.endswith(".cpp"))
    mutants = []
    for rel in files:
        _, found = sites(os.path.join(ROOT, rel))
        mutants += [(rel,) + site for site in found]
    if args.retry:
        # Matched by file, column, kind and the text of the line, so that
        # lines added or removed since that run do not matter.
        with open(args.retry, encoding="utf-8") as f:
            wanted = set(re.findall(r"SURVIVED: ([^:]+):\d+:(\d+): ([^:]+): (.*?)(?:   \[.*)?$",
                                    f.read(), re.MULTILINE))
        chosen = []
        for rel in files:
            lines, found = sites(os.path.join(ROOT, rel))
            chosen += [(rel,) + m for m in found
                       if (rel, str(m[1] + 1), m[4], lines[m[0]].strip()) in wanted]
    else:
        chosen = spread(mutants, args.max)
    print(f"{len(mutants)} mutation sites in {len(files)} files; trying {len(chosen)}")
    if args.list:
        for rel, index, column, old, new, name in chosen:
            print(f"{rel}:{index + 1}:{column + 1}: {name}: {old.strip()} -> {new.strip()}")
        return 0

    src, tree = prepare(os.path.abspath(args.build))
    code, out = build_tests(tree, args.jobs)
    if code != 0:
        sys.exit("the unmutated build fails:\n" + out)
    code, out = test(tree, args.timeout * 5)
    if code != 0:
        sys.exit("the unit tests fail without any mutation:\n" + out)

    killed = survived = stillborn = 0
    survivors = []
    start = time.monotonic()
    for number, (rel, index, column, old, new, name) in enumerate(chosen, 1):
        path = os.path.join(src, rel)
        with open(path, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        line = lines[index]
        lines[index] = line[:column] + new + line[column + len(old):]
        where = f"{rel}:{index + 1}:{column + 1}: {name}: {line.strip()}"
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            code, _ = build_tests(tree, args.jobs)
            if code != 0:
                stillborn += 1
                verdict = "does not compile"
            else:
                code, _ = test(tree, args.timeout)
                if code == 0:
                    survived += 1
                    survivors.append(where + f"   [{old.strip()} -> {new.strip()}]")
                    verdict = "survived"
                else:
                    killed += 1
                    verdict = "killed" if code is not None else "killed (timeout)"
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
        print(f"[{number}/{len(chosen)}] {verdict}: {where}", flush=True)
    # Leave the tree built from the unmutated sources.
    build_tests(tree, args.jobs)

    print()
    print(f"mutants tried: {len(chosen) - stillborn} (and {stillborn} that did not compile), "
          f"killed: {killed}, survived: {survived}, "
          f"in {time.monotonic() - start:.0f} s")
    for line in survivors:
        print("  SURVIVED: " + line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
