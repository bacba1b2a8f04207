"""The self-test's exit code as a deployment script reads it: 0 only with a
whole report written; 3, and no report, when the report file cannot be
written, so that a passed check is never claimed without its report."""

import os
import subprocess

import pytest

import winetest
from expected_texts import SELF_TEST_NO_REPORT as NO_REPORT, SELF_TEST_PASSED
from window_driver import DRIVER
from winetest import SELF_TEST_REPORT, run_exact, windows_path

# Every test runs programs in the session's Wine.
pytestmark = pytest.mark.usefixtures("wine_server")

# Built beside the driver (tests/driver): holds a file open without sharing.
HELPER = os.path.join(os.path.dirname(DRIVER), "telm_records_helper.exe")


def files_in(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


@pytest.mark.parametrize("tail, report", [
    (" --selftest", "selftest.txt"),          # no path: the default name
    (" --selftest report.txt", "report.txt"),
])
def test_written_report_gives_code_0(tmp_path, tail, report):
    result = run_exact(tail, str(tmp_path))
    assert result.returncode == SELF_TEST_PASSED
    assert files_in(tmp_path) == [report]
    assert (tmp_path / report).read_bytes() == SELF_TEST_REPORT


@pytest.mark.parametrize("target", [
    os.path.join("missing", "r.txt"),  # a folder that does not exist
    "folder",                          # a directory in the report's place
])
def test_unwritable_report_path_gives_code_3_and_no_report(tmp_path, target):
    os.makedirs(tmp_path / "folder")
    result = run_exact(f' --selftest "{windows_path(tmp_path / target)}"', str(tmp_path))
    assert result.returncode == NO_REPORT
    assert files_in(tmp_path) == []
    assert os.path.isdir(tmp_path / "folder")


def test_report_file_held_by_another_program_gives_code_3_and_stays(tmp_path):
    held = tmp_path / "held.txt"
    held.write_bytes(b"another program's file")
    holder = subprocess.Popen([winetest.WINE_RUN, HELPER, "hold", windows_path(held)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    try:
        assert holder.stdout.readline() == b"held\n"
        result = run_exact(f' --selftest "{windows_path(held)}"', str(tmp_path))
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
    assert result.returncode == NO_REPORT
    assert held.read_bytes() == b"another program's file"
    assert files_in(tmp_path) == ["held.txt"]
