"""The per-user installer over a running copy, under Wine with a display in a
prefix of this test's own: this version installed and started, the other
version's silent install is refused with a non-zero exit code and changes
nothing; once the program is closed the same install goes through, and
Uninstall.exe and the uninstaller it starts are signed (the other version's
packages are signed)."""

import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (OTHER, OTHER_DIR, THIS, UNINSTALL_CORE, Prefix, read,  # noqa: E402
                    wait_until)

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TelmMedTool"
# The installer's exit code when it refuses (SetErrorLevel in the template).
REFUSED = 2


@pytest.fixture(scope="module")
def wine():
    prefix = Prefix("nsis-wine", display=True).start()
    yield prefix
    prefix.stop()


def program_dir(wine):
    return wine.host("users", wine.user(), "AppData", "Local", "Programs", "TelmMedTool")


def windows_program(wine):
    return f"C:\\users\\{wine.user()}\\AppData\\Local\\Programs\\TelmMedTool\\TelmMedTool.exe"


def window_shown(wine):
    """True once a visible X window has the tool's title."""
    done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Varnel$"],
                          env=wine.env, capture_output=True, timeout=30)
    return done.returncode == 0 and done.stdout.strip() != b""


def snapshot(wine):
    """What an install may change: the program folder's files and the
    installed-programs entry."""
    folder = program_dir(wine)
    files = {name: read(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}
    return files, wine.registry_values(UNINSTALL_KEY)


def test_silent_install_over_a_running_copy(wine):
    assert wine.run(THIS.setup, "/S").returncode == 0
    program = wine.start_program(windows_program(wine))
    try:
        assert wait_until(lambda: window_shown(wine), timeout=60)
        before = snapshot(wine)
        assert before[1]["DisplayVersion"] == THIS.version
        assert wine.run(OTHER.setup, "/S").returncode == REFUSED
        assert snapshot(wine) == before
    finally:
        program.kill()
        program.wait(timeout=30)

    # Ended, and so its exe released, the same install replaces the program.
    assert wine.wait_until_ended("TelmMedTool.exe")
    assert wine.run(OTHER.setup, "/S").returncode == 0
    files, values = snapshot(wine)
    assert files["TelmMedTool.exe"] == read(OTHER.exe)
    assert values["DisplayVersion"] == OTHER.version


@pytest.mark.parametrize("name", ["Uninstall.exe", UNINSTALL_CORE])
def test_installed_uninstaller_is_signed(wine, name):
    uninstaller = os.path.join(program_dir(wine), name)
    done = subprocess.run(["osslsigncode", "verify", "-CAfile",
                           os.path.join(OTHER_DIR, "signing", "ca.pem"), "-in", uninstaller],
                          capture_output=True, timeout=120)
    assert done.returncode == 0, done.stdout.decode() + done.stderr.decode()
    # As signed, the bytes the bill of materials lists (kept in ship/).
    assert read(uninstaller) == read(os.path.join(OTHER.ship, name))
