#!/usr/bin/env python3
"""Writes a module-definition file with the stdcall decoration of 32-bit
Windows (Name@N, N the bytes of the arguments) from an undecorated one,
taking each function's decoration from the DLL's MinGW import library.

usage: decorate_def.py NM IMPORT_LIBRARY INPUT_DEF OUTPUT_DEF

A 32-bit caller of a WINAPI function links to __imp__Name@N, so the delay-
import library (dlltool --kill-at, which imports the plain Name from the
DLL) must define that symbol. Functions without decoration (cdecl, e.g.
wsprintfW) stay as they are; a function that the import library does not
have is an error (exit status 1), as the link would fail later anyway.
"""
import re
import subprocess
import sys


def decorations(nm, library):
    """{name: "name@N" or "name"} of every function the import library imports."""
    listing = subprocess.run([nm, library], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in listing.splitlines():
        match = re.search(r"\s__imp__([A-Za-z_][A-Za-z0-9_]*)(@\d+)?$", line)
        if match:
            found[match.group(1)] = match.group(1) + (match.group(2) or "")
    return found


def main(nm, library, source, target):
    known = decorations(nm, library)
    lines = []
    in_exports = False
    missing = []
    with open(source, encoding="utf-8") as f:
        for line in f.read().splitlines():
            name = line.strip()
            if name.upper() == "EXPORTS":
                in_exports = True
            elif in_exports and name and not name.startswith(";"):
                if name not in known:
                    missing.append(name)
                    continue
                line = "    " + known[name]
            lines.append(line)
    if missing:
        print(f"{library} imports none of: {' '.join(missing)}", file=sys.stderr)
        return 1
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__.split("usage: ")[1].splitlines()[0], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
