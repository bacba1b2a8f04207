#!/usr/bin/env python3
"""Fails when the program's folders depend on each other against the house
rules, or when its units include each other in a cycle.

usage: check_engine_units.py ROOT [FOLDER...]

The folders and what each may use besides itself:
  app      -> ui, engine, platform (ui only from the file that opens the window)
  ui       -> engine, platform
  platform -> system headers only
  engine   -> C++ standard headers and fast_float only (no Win32 header)
Both the includes and the CMake links are checked: a library of app/ may not
link the window library; only the target built from the window's opener may.
With FOLDERs, only the files and targets of those folders are held to the
rules (all four by default); the checker first proves on made-up trees that
it sees every kind of back-arrow and cycle.

A unit is a header and its source with the same path and stem (engine/tool.h
and engine/tool.cpp). Unit A depends on unit B when a file of A has a line
#include "B.h". Prints the units in an order where each comes after
everything it depends on.
"""
import os
import re
import sys
import tempfile

FOLDERS = ("engine", "platform", "ui", "app")
# What each folder may include from and link to, besides itself. The version
# header configured from resources/ is data, not code.
MAY_USE = {
    "engine": set(),
    "platform": set(),
    "ui": {"engine", "platform", "resources"},
    "app": {"ui", "engine", "platform", "resources"},
}
# The entry opens the window in one file; only it reaches into ui/.
WINDOW_FOLDER = "ui"
WINDOW_OPENER = "app/main.cpp"
# The engine's only headers from outside the C++ standard library.
ENGINE_LIBRARIES = ("fast_float/",)

QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"(([^"/]+)/[^"]+)\.h"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
CMAKE_COMMAND = re.compile(
    r"\b(add_library|add_executable|target_sources|target_link_libraries)\s*\(([^)]*)\)")
CMAKE_KEYWORDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "WIN32", "PRIVATE", "PUBLIC",
                  "EXCLUDE_FROM_ALL"}


def folder_of(path):
    return path.split("/", 1)[0]


def source_files(root):
    """Paths relative to root of every .h and .cpp in the folders."""
    paths = []
    for folder in FOLDERS:
        for where, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    paths.append(os.path.relpath(os.path.join(where, name), root))
    return sorted(p.replace(os.sep, "/") for p in paths)


def include_problems(root, path):
    """The rules that the includes of one file break."""
    folder, problems = folder_of(path), []
    with open(os.path.join(root, path), encoding="utf-8") as f:
        for line in f:
            quoted, system = QUOTED_INCLUDE.match(line), SYSTEM_INCLUDE.match(line)
            if quoted:
                used = quoted.group(2)
                if used == folder:
                    continue
                if used not in MAY_USE[folder]:
                    problems.append(f"{path} includes {quoted.group(1)}.h: "
                                    f"{folder}/ may not use {used}/")
                elif used == WINDOW_FOLDER and path != WINDOW_OPENER:
                    problems.append(f"{path} includes {quoted.group(1)}.h: only "
                                    f"{WINDOW_OPENER}, which opens the window, may use "
                                    f"{WINDOW_FOLDER}/")
            elif system and folder == "engine":
                header = system.group(1)
                if header.endswith(".h") and not header.startswith(ENGINE_LIBRARIES):
                    problems.append(f"{path} includes <{header}>: engine/ takes C++ standard "
                                    "headers and fast_float only")
    return problems


def read_graph(root, paths):
    """Unit -> the units it includes."""
    graph = {}
    for path in paths:
        unit = os.path.splitext(path)[0]
        edges = graph.setdefault(unit, set())
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for line in f:
                match = QUOTED_INCLUDE.match(line)
                if match and match.group(1) != unit:
                    edges.add(match.group(1))
    return graph


def read_targets(root):
    """CMake target -> (its sources relative to root, the targets it links),
    from the CMakeLists.txt of root and of the folders."""
    targets = {}
    for folder in ("",) + FOLDERS:
        path = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            text = "\n".join(line.split("#", 1)[0] for line in f)
        for command, arguments in CMAKE_COMMAND.findall(text):
            words = [w for w in arguments.split() if w not in CMAKE_KEYWORDS and "$" not in w]
            sources, links = targets.setdefault(words[0], (set(), set()))
            if command == "target_link_libraries":
                links.update(words[1:])
            else:
                sources.update(os.path.normpath(os.path.join(folder, w)).replace(os.sep, "/")
                               for w in words[1:])
    return targets


def link_problems(targets, folders):
    """The rules that the links of the targets of folders break."""
    folder = {name: folder_of(min(sources)) for name, (sources, _) in targets.items() if sources}
    problems = []
    for name, (sources, links) in sorted(targets.items()):
        if folder.get(name) not in folders:
            continue
        for used in sorted(links):
            if used not in folder or folder[used] == folder[name]:
                continue
            if folder[used] not in MAY_USE[folder[name]]:
                problems.append(f"{name} ({folder[name]}/) links {used} "
                                f"({folder[used]}/): {folder[name]}/ may not use {folder[used]}/")
            elif folder[used] == WINDOW_FOLDER and WINDOW_OPENER not in sources:
                problems.append(f"{name} ({folder[name]}/) links the window library {used}: "
                                f"only the target built from {WINDOW_OPENER}, which opens "
                                "the window, may")
    return problems


def find_cycle(graph):
    """A list of units that closes a cycle (first == last), or None."""
    state = {}  # unit -> "open" while on the path, "done" after
    path = []

    def visit(unit):
        state[unit] = "open"
        path.append(unit)
        for dep in sorted(graph.get(unit, ())):
            if state.get(dep) == "open":
                return path[path.index(dep):] + [dep]
            if dep not in state:
                found = visit(dep)
                if found:
                    return found
        path.pop()
        state[unit] = "done"
        return None

    for unit in sorted(graph):
        if unit not in state:
            found = visit(unit)
            if found:
                return found
    return None


def order(graph):
    """Units with every dependency before them (no cycle assumed)."""
    done, result = set(), []

    def visit(unit):
        if unit in done:
            return
        done.add(unit)
        for dep in sorted(graph.get(unit, ())):
            visit(dep)
        result.append(unit)

    for unit in sorted(graph):
        visit(unit)
    return result


def check(root, folders):
    """(every broken rule and cycle, the unit graph) of the tree at root."""
    paths = [p for p in source_files(root) if folder_of(p) in folders]
    problems = [problem for path in paths for problem in include_problems(root, path)]
    problems += link_problems(read_targets(root), folders)
    graph = read_graph(root, paths)
    cycle = find_cycle(graph)
    if cycle:
        problems.append("units include each other: " + " -> ".join(cycle))
    return problems, graph


# A made-up tree that keeps the rules, and one change per case that breaks one.
GOOD_TREE = {
    "CMakeLists.txt": "add_executable(Tool WIN32 app/main.cpp)\n"
                      "target_link_libraries(Tool PRIVATE telm_app telm_ui telm_engine)\n",
    "engine/CMakeLists.txt": "add_library(telm_engine STATIC tool.cpp format.cpp)\n",
    "engine/tool.h": "#include <cstdint>\n",
    "engine/tool.cpp": '#include "engine/tool.h"\n#include <fast_float/fast_float.h>\n',
    "engine/format.h": '#include "engine/tool.h"\n',
    "engine/format.cpp": '#include "engine/format.h"\n',
    "platform/CMakeLists.txt": "add_library(telm_platform STATIC utf8_output.cpp)\n",
    "platform/utf8_output.h": "#include <windows.h>\n",
    "platform/utf8_output.cpp": '#include "platform/utf8_output.h"\n',
    "ui/CMakeLists.txt": "add_library(telm_ui STATIC main_window.cpp)\n"
                         "target_link_libraries(telm_ui PUBLIC telm_engine telm_platform)\n",
    "ui/main_window.h": '#include "engine/tool.h"\n',
    "ui/main_window.cpp": '#include "ui/main_window.h"\n#include "platform/utf8_output.h"\n'
                          '#include "resources/version.h"\n',
    "app/CMakeLists.txt": "add_library(telm_app STATIC self_test.cpp)\n"
                          "target_link_libraries(telm_app PUBLIC telm_engine telm_platform)\n",
    "app/self_test.cpp": '#include "engine/format.h"\n#include "platform/utf8_output.h"\n',
    "app/main.cpp": '#include "app/self_test.h"\n#include "ui/main_window.h"\n',
}
BAD_TREES = [  # (file, line added to it, the complaint expected)
    ("engine/tool.cpp", '#include "ui/main_window.h"',
     "engine/tool.cpp includes ui/main_window.h: engine/ may not use ui/"),
    ("engine/tool.h", "#include <windows.h>", "engine/tool.h includes <windows.h>"),
    ("platform/utf8_output.cpp", '#include "engine/tool.h"', "platform/ may not use engine/"),
    ("ui/main_window.cpp", '#include "app/self_test.h"', "ui/ may not use app/"),
    ("app/self_test.cpp", '#include "ui/main_window.h"',
     "app/self_test.cpp includes ui/main_window.h: only app/main.cpp"),
    ("app/CMakeLists.txt", "target_link_libraries(telm_app PRIVATE telm_ui)",
     "telm_app (app/) links the window library telm_ui"),
    ("ui/CMakeLists.txt", "target_link_libraries(telm_ui PUBLIC telm_app)",
     "telm_ui (ui/) links telm_app (app/)"),
    ("platform/CMakeLists.txt", "target_link_libraries(telm_platform PUBLIC telm_engine)",
     "telm_platform (platform/) links telm_engine"),
    ("engine/tool.h", '#include "engine/format.h"',
     "units include each other: engine/format -> engine/tool -> engine/format"),
]


def check_made_up(changed_file=None, added_line=""):
    with tempfile.TemporaryDirectory() as root:
        for path, text in GOOD_TREE.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text + (added_line + "\n" if path == changed_file else ""))
        return check(root, FOLDERS)[0]


def check_the_checker():
    """The checker passes a tree that keeps the rules, sees each made-up
    back-arrow and cycle, and finds cycles of two and more units."""
    assert check_made_up() == [], check_made_up()
    for changed_file, added_line, expected in BAD_TREES:
        problems = check_made_up(changed_file, added_line)
        assert any(expected in p for p in problems), (changed_file, added_line, problems)
    assert find_cycle({"a": {"b"}, "b": {"a"}}) in (["a", "b", "a"], ["b", "a", "b"])
    assert find_cycle({"a": {"b"}, "b": {"c"}, "c": {"a"}, "d": set()}) == ["a", "b", "c", "a"]
    assert find_cycle({"a": {"b", "c"}, "b": {"c"}, "c": set()}) is None


def main():
    check_the_checker()
    root, folders = sys.argv[1], tuple(sys.argv[2:]) or FOLDERS
    problems, graph = check(root, folders)
    if not graph:
        print("no sources found", file=sys.stderr)
        return 1
    if problems:
        print("\n".join(problems))
        return 1
    for unit in (u for u in order(graph) if u in graph):
        deps = ", ".join(sorted(graph[unit])) or "-"
        print(f"{unit:<28} uses {deps}")
    print("dependencies run one way, no cycle: " + ", ".join(folders))
    return 0


if __name__ == "__main__":
    sys.exit(main())
