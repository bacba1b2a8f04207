"""The exe is reproducible and the shipped one is stripped: a clean build of
the same sources copied to another folder, built in a folder of its own
(outside its sources, where this tree lies inside them), gives the same
bytes as this tree for the exe, the stripped exe and the debug file, and
for Uninstall.exe. The stripped exe has no debug sections, stays small,
names its debug file by a debug link, and is what the symbols archive
belongs to."""

import os
import shutil
import subprocess
import sys
import zipfile

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import BUILD_DIR, SOURCE_DIR, THIS, VERSION, package_name, read  # noqa: E402

# The size goal of the shipped exe is the benchmark's (bench/report.py).
sys.path.insert(0, os.path.join(SOURCE_DIR, "bench"))
from report import MAX_STRIPPED_BYTES as MAX_SHIPPED_BYTES  # noqa: E402

OBJDUMP = "x86_64-w64-mingw32-objdump"
SECOND = os.path.join(BUILD_DIR, "reproducible")
SECOND_SOURCE = os.path.join(SECOND, "sources")
SECOND_BUILD = os.path.join(SECOND, "build")
OUTPUTS = ["TelmMedTool.exe", "stripped/TelmMedTool.exe", "TelmMedTool.debug",
           "Uninstall.exe", "stripped/Uninstall.exe"]


def source_files():
    """The files of the commit under test (git's list when there is one)."""
    done = subprocess.run(["git", "-C", SOURCE_DIR, "ls-files", "-z", "--cached", "--others",
                           "--exclude-standard"], capture_output=True, timeout=60)
    if done.returncode == 0:
        return [f for f in done.stdout.decode().split("\0") if f]
    skip = os.path.relpath(BUILD_DIR, SOURCE_DIR).split(os.sep)[0]
    files = []
    for folder, dirs, names in os.walk(SOURCE_DIR):
        dirs[:] = [d for d in dirs if d not in (".git", skip)]
        files += [os.path.relpath(os.path.join(folder, n), SOURCE_DIR) for n in names]
    return files


@pytest.fixture(scope="module")
def second_build():
    shutil.rmtree(SECOND, ignore_errors=True)
    for name in source_files():
        source = os.path.join(SOURCE_DIR, name)
        if os.path.isfile(source):
            target = os.path.join(SECOND_SOURCE, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(source, target)
    subprocess.run(["cmake", "-S", SECOND_SOURCE, "-B", SECOND_BUILD,
                    "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(
                        SECOND_SOURCE, os.path.relpath(os.environ["TELM_TOOLCHAIN_FILE"],
                                                       SOURCE_DIR)),
                    "-DCMAKE_BUILD_TYPE=" + os.environ["TELM_BUILD_TYPE"],
                    # This tree's version, whether written or given with -D.
                    "-DTELM_VERSION=" + VERSION,
                    "-DTELM_GOOGLETEST_DIR=" + os.path.join(SECOND, "no-tests")],
                   check=True, stdin=subprocess.DEVNULL, timeout=600)
    subprocess.run(["cmake", "--build", SECOND_BUILD, "--target", "TelmMedTool", "telm_uninstall",
                    "-j", "2"],
                   check=True, stdin=subprocess.DEVNULL, timeout=900)
    return SECOND_BUILD


@pytest.mark.parametrize("output", OUTPUTS)
def test_same_bytes_from_another_folder(second_build, output):
    assert read(os.path.join(second_build, output)) == read(os.path.join(BUILD_DIR, output))


@pytest.mark.parametrize("output", OUTPUTS)
def test_no_build_path_in_the_file(output):
    data = read(os.path.join(BUILD_DIR, output))
    for path in {SOURCE_DIR, BUILD_DIR, os.path.realpath(SOURCE_DIR)}:
        assert path.encode() not in data
        assert path.encode("utf-16-le") not in data


def section_names(path):
    done = subprocess.run([OBJDUMP, "-h", path], check=True, capture_output=True, timeout=60)
    names = []
    for line in done.stdout.decode().splitlines():
        fields = line.split()
        if len(fields) >= 7 and fields[0].isdigit():
            names.append(fields[1])
    return names


def test_shipped_exe_is_stripped():
    names = section_names(THIS.exe)
    assert ".text" in names
    assert not [n for n in names if n.startswith(".debug")]
    assert ".gnu_debuglink" in names
    assert os.path.getsize(THIS.exe) <= MAX_SHIPPED_BYTES
    # No symbol table either.
    done = subprocess.run(["x86_64-w64-mingw32-nm", THIS.exe], capture_output=True, timeout=60)
    assert b"no symbols" in done.stderr


def test_the_built_exe_keeps_debug_information():
    assert ".debug_info" in section_names(os.path.join(BUILD_DIR, "TelmMedTool.exe"))


def test_debug_link_names_the_debug_file():
    done = subprocess.run(["x86_64-w64-mingw32-objcopy", "--dump-section",
                           ".gnu_debuglink=/dev/stdout", THIS.exe, "/dev/null"],
                          capture_output=True, timeout=60)
    assert done.stdout.split(b"\0")[0] == b"TelmMedTool.debug"


def test_symbols_archive_holds_the_debug_file():
    name = package_name(THIS.version) + "-symbols"
    with zipfile.ZipFile(THIS.symbols) as archive:
        assert [n for n in archive.namelist() if not n.endswith("/")] == [
            f"{name}/TelmMedTool.debug"]
        assert archive.read(f"{name}/TelmMedTool.debug") == read(
            os.path.join(BUILD_DIR, "TelmMedTool.debug"))
