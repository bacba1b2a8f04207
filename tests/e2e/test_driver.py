"""The window driver itself: a driver run that fails after it started is a
failure of the test that ran it, reported with its output, and is never
taken again (a command with an effect must not run twice); two clicks at
one place are never paired into a double click; a window's commands reach
that window, not whichever is on top."""

import pytest

import winetest
from window_driver import DriverError, double_click_limits, run_driver, wait_for


# How the driver fails, the words of the report, the seconds the run may take.
FAILURES = [
    ("crash", "crashed with exit code", 60),
    ("hang", "hung after it started", 10),
]


@pytest.mark.parametrize("how, words, timeout", FAILURES, ids=[f[0] for f in FAILURES])
def test_failure_after_start_is_reported_and_not_repeated(wine_server, tmp_path, how, words,
                                                         timeout):
    trace = tmp_path / "runs.txt"
    with pytest.raises(DriverError, match=words):
        run_driver("fail-after-start", how, winetest.windows_path(trace), timeout=timeout)
    assert trace.read_text() == "started\n", "the failed run was taken again"


def test_double_click_limits_are_the_systems(wine_server):
    seconds, width, height = double_click_limits()
    # Windows' defaults; Wine keeps them in a fresh prefix.
    assert (seconds, width, height) == (0.5, 4, 4)


def test_click_into_a_field_right_after_calculate_takes_the_focus(window, layout):
    """Click into the field, F5 (the focus goes to the window), click into
    the field again at once: paired into a double click, the second click
    would leave the focus on the window."""
    field = layout.field(0)
    window.focus_on(field)
    window.key("F5", into=field)
    assert wait_for(lambda: window.focus() == "main")
    window.focus_on(field)


def test_commands_reach_their_own_window(open_window, layout):
    """The second window opens over the first; closing the first must close
    the first."""
    first = open_window()
    second = open_window()
    assert first.handle != second.handle
    assert first.close() == 0
    assert second.process.poll() is None, "the window on top was closed instead"
    assert second.text(layout.ids["result"]) == ""
