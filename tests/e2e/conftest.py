"""Fixtures of the end-to-end tests: the Wine session (prefix, Xvfb display,
persistent wineserver) for the whole pytest session, each part stopped by
the fixture that started it, and the running program for a test.

The environment comes from ctest (see tests/CMakeLists.txt): TELM_WINE_DIR
names the session folder, the other TELM_* variables the programs."""

import os
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "driver")]

import window_driver  # noqa: E402
import window_layout_expected  # noqa: E402
import winetest  # noqa: E402

SESSION = os.path.join(HERE, "..", "wine", "session.sh")


def session(action, *options, timeout=600):
    subprocess.run([SESSION, action, winetest.WINE_DIR, *options], check=True, timeout=timeout,
                   stdin=subprocess.DEVNULL)


@pytest.fixture(scope="session")
def wine_display():
    """An Xvfb display of the session's own, stopped by its pid at the end."""
    session("display", timeout=60)
    yield window_driver.display()
    session("stop-display", timeout=60)


@pytest.fixture(scope="session")
def wine_prefix(wine_display):
    """The session's Wine prefix with the CJK font mappings, made once and
    kept in the build tree for later runs (a folder: nothing to stop). With
    TELM_WINE_DESKTOP (a size WxH, from ctest), its programs run inside a
    Wine desktop of that size."""
    desktop = os.environ.get("TELM_WINE_DESKTOP")
    session("prefix", *(["--desktop", desktop] if desktop else []))
    return winetest.PREFIX


@pytest.fixture(scope="session")
def wine_server(wine_prefix):
    """A persistent wineserver for the prefix, so that each program starts in
    a fraction of a second; `wineserver -k` for this prefix at the end ends
    it and every program still running in it."""
    session("server")
    keeper = None
    try:
        # Wine's desktop process ends a moment after its last program; the
        # next window and the driver that looks for it would then both start
        # a new one at once, in which one of them hangs now and then. The
        # keeper stays on the one desktop for the whole session.
        keeper = subprocess.Popen([winetest.WINE_RUN, window_driver.DRIVER, "keep-desktop"],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        assert keeper.stdout.readline() == b"kept\n", "the desktop keeper did not start"
        yield winetest.PREFIX
    finally:
        window_driver.stop_server()
        if keeper is not None:
            keeper.stdin.close()
            keeper.wait(timeout=60)
        session("stop-server", timeout=120)


@pytest.fixture(scope="session")
def layout():
    """The window's places, fonts, colours and ids as they must be, typed
    from the design tables (window_layout_expected.py), never read from
    the program."""
    return window_layout_expected.LAYOUT


@pytest.fixture
def open_window(wine_server):
    """Starts a program showing the main window: open_window() for the real
    exe, open_window(TOOL_WINDOW, name) for a test tool. Every window still
    running when the test ends is killed."""
    windows = []

    def start(*command):
        window = window_driver.Window(*command)
        windows.append(window)
        return window

    yield start
    for window in windows:
        window.kill()


@pytest.fixture
def window(open_window):
    """The real exe's window, fresh: defaults in the fields, no result."""
    return open_window()


@pytest.fixture(scope="session")
def artifacts():
    """A folder under the build tree for screenshots worth keeping."""
    path = os.path.join(winetest.BUILD_DIR, "e2e-artifacts")
    os.makedirs(path, exist_ok=True)
    return path


@pytest.fixture
def records(wine_prefix):
    """The program's record places (winetest.record_paths()), with no record
    folder before and after the test."""
    winetest.clear_records()
    yield winetest.record_paths()
    winetest.clear_records()
