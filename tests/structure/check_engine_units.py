#!/usr/bin/env python3
"""Fails when the engine's units include each other in a cycle.

usage: check_engine_units.py ENGINE_DIR

A unit is a header and its source with the same stem (tool.h and tool.cpp);
a source without a header of its stem is a unit of its own. Unit A depends
on unit B when a file of A has a line #include "engine/B.h". Prints the units
in an order where each comes after everything it depends on.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([^"/]+)\.h"')


def read_graph(engine_dir):
    graph = {}
    for name in sorted(os.listdir(engine_dir)):
        stem, ext = os.path.splitext(name)
        if ext not in (".h", ".cpp"):
            continue
        edges = graph.setdefault(stem, set())
        with open(os.path.join(engine_dir, name), encoding="utf-8") as f:
            for line in f:
                match = INCLUDE.match(line)
                if match and match.group(1) != stem:
                    edges.add(match.group(1))
    return graph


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


def check_the_checker():
    """The checker must see a two-unit and a longer cycle, and no false one."""
    assert find_cycle({"a": {"b"}, "b": {"a"}}) in (["a", "b", "a"], ["b", "a", "b"])
    assert find_cycle({"a": {"b"}, "b": {"c"}, "c": {"a"}, "d": set()}) == ["a", "b", "c", "a"]
    assert find_cycle({"a": {"b", "c"}, "b": {"c"}, "c": set()}) is None


def main():
    check_the_checker()
    graph = read_graph(sys.argv[1])
    if not graph:
        print("no engine sources found", file=sys.stderr)
        return 1
    cycle = find_cycle(graph)
    if cycle:
        print("engine units include each other: " + " -> ".join(cycle))
        return 1
    for unit in order(graph):
        deps = ", ".join(sorted(graph[unit])) or "-"
        print(f"{unit:<20} uses {deps}")
    print("no cycle among the engine's units")
    return 0


if __name__ == "__main__":
    sys.exit(main())
