"""The 32-bit build (TELM_EXE, run by the 32-bit tree's ctest) gives what the
64-bit build (TELM_EXE_64) gives: the self-test report byte for byte, and
the window's result text for the same entries. Both builds compute in SSE2
doubles (-mfpmath=sse); an x87 build would differ in a last digit where a
product rounds at a tie, as several of these entries do (3.3 x 9 x 10 is not
297 in doubles). Run only where 32-bit programs run (tests/wine/runs_32bit.sh);
not named test_*.py, so that the 64-bit tree's end-to-end run leaves it out."""

import os

import pytest

import winetest
from actions import calculate
from expected_texts import DEFAULT_RESULT

EXE_64 = os.environ["TELM_EXE_64"]

# weight, percent
CASES = [
    ("15", "5"),
    ("25", "7"),
    ("8", "12"),
    ("3.3", "9"),
    ("33.3", "2.5"),
]


def self_test_report(exe, name):
    folder = winetest.scratch_dir(name)
    report = os.path.join(folder, "report.txt")
    done = winetest.wine(exe, "--selftest", winetest.windows_path(report))
    assert done.returncode == 0, f"{exe} --selftest exited {done.returncode}"
    with open(report, "rb") as f:
        return f.read()


def test_self_test_report_is_the_64_bit_one(wine_server):
    report_32 = self_test_report(winetest.EXE, "win32-selftest")
    assert report_32 == self_test_report(EXE_64, "win64-selftest")
    assert report_32 == winetest.SELF_TEST_REPORT


@pytest.mark.parametrize("weight, percent", CASES, ids=[f"{w}kg-{p}pct" for w, p in CASES])
def test_window_result_is_the_64_bit_one(open_window, layout, weight, percent):
    results = []
    for exe in (winetest.EXE, EXE_64):
        window = open_window(exe)
        if (weight, percent) == ("15", "5"):
            # The defaults: Calculate on what the fields hold.
            results.append(calculate(window, layout, (), "F5", expected=DEFAULT_RESULT))
        else:
            results.append(calculate(window, layout, [(0, weight), (1, percent)], "F5"))
        window.kill()
    assert results[0] == results[1], f"32-bit: {results[0]!r}, 64-bit: {results[1]!r}"
