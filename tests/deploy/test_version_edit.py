"""A version edited in CMakeLists.txt reaches the exe on the next build of an
existing tree, and cmake -DTELM_VERSION=... still builds another version.
Works on a copy of the sources with a build tree of its own next to this
one's; only the exe is built, and the tree is kept between runs, so that a
run rebuilds little more than what the version touches. The versions it
writes are derived from the written one, and so are the package tests'
other version: a tree whose written version is one that these tests once
typed as their "other" one still tests two different versions."""

import filecmp
import os
import re
import shutil
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (BUILD_DIR, SOURCE_DIR, file_version, four_part,  # noqa: E402
                    next_version, read)

WORK = os.path.join(BUILD_DIR, "version-edit")
SOURCE = os.path.join(WORK, "source")
TREE = os.path.join(WORK, "build")
EXE = os.path.join(TREE, "TelmMedTool.exe")
WRITTEN = re.compile(r"^set\(TELM_WRITTEN_VERSION ([0-9.]+)\)$", re.MULTILINE)
with open(os.path.join(SOURCE_DIR, "CMakeLists.txt"), encoding="utf-8") as _f:
    WRITTEN_VERSION = WRITTEN.search(_f.read()).group(1)
# An editor's next patch release, and a build of the next major one.
EDITED_VERSION = next_version(WRITTEN_VERSION, 2)
OVERRIDE_VERSION = next_version(WRITTEN_VERSION, 0)
# The version the package tests once typed as their fixed "other" one:
# written as the project's own, the upgrade tests compared it with itself.
ONCE_FIXED = ["2.3.4"]
CONFIGURED = os.path.join(WORK, "configured")


def run(*args):
    print("+", " ".join(args), flush=True)
    subprocess.run(args, check=True, stdin=subprocess.DEVNULL, timeout=900)


# What the exe's own build reads; the tests, the benchmarks and build trees
# (which may hold a Wine prefix) stay out of the copy.
PROGRAM_SOURCES = ["CMakeLists.txt", "cmake", "engine", "platform", "app", "ui", "resources",
                   "docs", "THIRD-PARTY-NOTICES.txt"]


def sync_sources():
    """Copies every file of the program's sources whose bytes differ, each
    copy with a new time stamp so that the build sees it."""
    for entry in PROGRAM_SOURCES:
        top = os.path.join(SOURCE_DIR, entry)
        walked = os.walk(top) if os.path.isdir(top) else [(SOURCE_DIR, [], [entry])]
        for folder, _, files in walked:
            target = os.path.join(SOURCE, os.path.relpath(folder, SOURCE_DIR))
            os.makedirs(target, exist_ok=True)
            for name in files:
                source, copy = os.path.join(folder, name), os.path.join(target, name)
                if not os.path.isfile(source):
                    continue
                if not os.path.exists(copy) or not filecmp.cmp(source, copy, shallow=False):
                    shutil.copyfile(source, copy)
                    shutil.copymode(source, copy)


def write_version(version):
    """Writes version into the copy's CMakeLists.txt as an editor would."""
    path = os.path.join(SOURCE, "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    edited, count = WRITTEN.subn(f"set(TELM_WRITTEN_VERSION {version})", text)
    assert count == 1
    with open(path, "w", encoding="utf-8") as f:
        f.write(edited)


def configure(*options):
    run("cmake", "-S", SOURCE, "-B", TREE,
        "-DCMAKE_TOOLCHAIN_FILE=" + os.environ["TELM_TOOLCHAIN_FILE"],
        "-DCMAKE_BUILD_TYPE=" + os.environ["TELM_BUILD_TYPE"],
        "-DTELM_GOOGLETEST_DIR=" + os.path.join(WORK, "no-tests"), *options)


def build():
    run("cmake", "--build", TREE, "--target", "TelmMedTool", "-j", "2")


def assert_exe_shows(version):
    exe = read(EXE)
    assert file_version(exe) == (four_part(version), four_part(version))
    assert f'name="TelmMedSuite.TelmMedTool" version="{four_part(version)}"'.encode() in exe
    major, minor, _ = version.split(".")
    assert f"版本 V{major}.{minor}    官网：".encode("utf-16-le") in exe


@pytest.fixture(scope="module")
def written_version():
    """The tree, configured without an override and built from the sources as
    they are; gives the version written in them."""
    sync_sources()
    version = WRITTEN_VERSION
    assert len({version, EDITED_VERSION, OVERRIDE_VERSION}) == 3
    configure("-DTELM_VERSION=")
    build()
    assert_exe_shows(version)
    return version


def test_edited_version_reaches_the_exe_on_the_next_build(written_version):
    write_version(EDITED_VERSION)
    try:
        build()
        assert_exe_shows(EDITED_VERSION)
    finally:
        write_version(written_version)
    build()
    assert_exe_shows(written_version)


def test_command_line_version_overrides_the_written_one(written_version):
    configure("-DTELM_VERSION=" + OVERRIDE_VERSION)
    try:
        build()
        assert_exe_shows(OVERRIDE_VERSION)
    finally:
        configure("-DTELM_VERSION=")
    build()
    assert_exe_shows(written_version)


@pytest.mark.parametrize("version, part, expected", [
    ("1.0.0", 0, "2.0.0"), ("1.0.0", 1, "1.1.0"), ("1.0.0", 2, "1.0.1"),
    ("2.3.4", 0, "3.0.0"), ("2.3.4", 1, "2.4.0"), ("2.3.4", 2, "2.3.5"),
    ("1.9.9", 1, "1.10.0"), ("0.0.9", 2, "0.0.10"),
])
def test_next_version(version, part, expected):
    assert next_version(version, part) == expected


def configured_environment(tree):
    """TELM_VERSION and TELM_OTHER_VERSION as the configured package tests
    get them (CTestTestfile.cmake of tests/)."""
    with open(os.path.join(tree, "tests", "CTestTestfile.cmake"), encoding="utf-8") as f:
        text = f.read()
    return {name: re.findall(rf"\b{name}=([0-9.]+)", text)
            for name in ("TELM_VERSION", "TELM_OTHER_VERSION")}


def as_numbers(version):
    return tuple(int(n) for n in version.split("."))


@pytest.mark.parametrize("written", ONCE_FIXED)
def test_package_tests_compare_two_versions_whatever_is_written(written):
    """A whole copy of the sources (tests included) with written in its
    CMakeLists.txt, configured as `make build-win` does: the package tests'
    other version differs from it and is the newer."""
    shutil.rmtree(CONFIGURED, ignore_errors=True)
    source, tree = os.path.join(CONFIGURED, "source"), os.path.join(CONFIGURED, "build")
    listed = subprocess.run(["git", "-C", SOURCE_DIR, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], check=True,
                            capture_output=True, timeout=60).stdout.decode().split("\0")
    for name in filter(None, listed):
        if os.path.isfile(os.path.join(SOURCE_DIR, name)):
            os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE_DIR, name), os.path.join(source, name))
    path = os.path.join(source, "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text, count = WRITTEN.subn(f"set(TELM_WRITTEN_VERSION {written})", f.read())
    assert count == 1
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    run("cmake", "-S", source, "-B", tree,
        "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source, os.path.relpath(
            os.environ["TELM_TOOLCHAIN_FILE"], SOURCE_DIR)),
        "-DCMAKE_BUILD_TYPE=" + os.environ["TELM_BUILD_TYPE"])
    env = configured_environment(tree)
    assert set(env["TELM_VERSION"]) == {written}
    others = set(env["TELM_OTHER_VERSION"])
    assert len(others) == 1 and as_numbers(others.pop()) > as_numbers(written)
