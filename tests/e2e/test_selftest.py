"""The real exe's headless self-test: command-line forms, report bytes and
exit codes, under Wine."""

import os

import pytest

from winetest import SELF_TEST_REPORT as REPORT, run_exact, scratch_dir, windows_path


def files_in(folder):
    return sorted(os.path.relpath(os.path.join(root, f), folder)
                  for root, _, files in os.walk(folder) for f in files)


def read(path):
    with open(path, "rb") as f:
        return f.read()


CASES = [
    # name, raw command tail, the files (relative to the current folder)
    # that must hold the report; no other file may appear
    ("named", " --selftest out.txt", ["out.txt"]),
    ("default", " --selftest", ["selftest.txt"]),
    ("blanks-only", " --selftest    ", ["selftest.txt"]),
    ("empty-quotes", ' --selftest ""', ["selftest.txt"]),
    ("quoted-blank", ' --selftest "my report.txt" x', ["my report.txt"]),
    ("open-quote", ' --selftest "open ended.txt', ["open ended.txt"]),
    ("unquoted-blank", " --selftest my report.txt", ["my"]),
    ("glued", " --selftest=r.txt", ["=r.txt"]),
    ("inside-a-word", " x--selftesty.txt", ["y.txt"]),
    ("twice", " --selftest --selftest", ["--selftest"]),
    ("chinese-name", " --selftest 报告.txt", ["报告.txt"]),
    ("other-args-first", " /x --selftest r.txt ignored", ["r.txt"]),
]


@pytest.mark.parametrize("name, command_tail, expected_files", CASES,
                         ids=[case[0] for case in CASES])
def test_command_line(wine_server, name, command_tail, expected_files):
    folder = scratch_dir("selftest-" + name)
    assert run_exact(command_tail, folder).returncode == 0
    assert files_in(folder) == sorted(expected_files)
    for relative in expected_files:
        assert read(os.path.join(folder, relative)) == REPORT, relative


def test_long_path_keeps_first_519_characters(wine_server):
    # A 600-character path keeps its first 519 characters.
    long_parts = ["a" * 200, "b" * 200, "c" * 198]
    long_path = "\\".join(long_parts)
    assert len(long_path) == 600
    cut = long_path[:519]
    folder = scratch_dir("selftest-long")
    os.makedirs(os.path.join(folder, long_parts[0], long_parts[1]))
    assert run_exact(" --selftest " + long_path, folder).returncode == 0
    target = os.path.join(folder, *cut.split("\\"))
    assert os.path.exists(target), target
    assert read(target) == REPORT


def test_absolute_path_replaces_existing_file(wine_server):
    folder = scratch_dir("selftest-absolute")
    report = os.path.join(folder, "abs.txt")
    with open(report, "wb") as f:
        f.write(b"old content that is longer than nothing" * 100)
    assert run_exact(" --selftest " + windows_path(report), folder).returncode == 0
    assert read(report) == REPORT


def test_unwritable_report_exits_with_3(wine_server):
    # A report that cannot be written ends with code 3: there is no report to read.
    folder = scratch_dir("selftest-unwritable")
    missing = windows_path(os.path.join(folder, "missing", "r.txt"))
    assert run_exact(' --selftest "' + missing + '"', folder).returncode == 3
    assert os.listdir(folder) == []
