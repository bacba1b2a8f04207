"""Uninstall.exe as a deployment script meets it, under Wine with a display in
a prefix of this test's own whose user name has a space: its exit code is
the outcome and it returns only when everything it removes is removed.
Installed with /D= into a folder with a space, the copy passes its
self-test, its uninstall is refused while it runs, a program file held open
by another program makes the uninstall return 4 with the entry kept (and the
same command finishes once the file is free), and a plain uninstall leaves
nothing but a copy of Uninstall.exe in %TEMP%, where three more install and
uninstall rounds leave at most one such copy and no one else's file is
touched. Then, ten times over in the
default folder, the uninstall is followed at once by the other version's
setup, which must end installed, working and listed once. The steps build on
each other and run in file order."""

import os
import subprocess
import sys
import time

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (DRIVER, OTHER, SELF_TEST_REPORT, THIS, UNINSTALL_CORE, WINE,  # noqa: E402
                    PerUser, Prefix, read, windows_path)

SPACED_USER = "Wang Fang"
# The folder IT names with /D=, bare as the installer takes it.
SPACED_FOLDER = "C:\\My Apps\\Telm Med"
# Uninstall.exe's exit codes (CMakeLists.txt, typed here again).
RUNNING = 2
INCOMPLETE = 4
# Built beside the driver (tests/driver): holds a file open without sharing,
# and starts a program with an exact command line.
HELPER = os.path.join(os.path.dirname(DRIVER), "telm_records_helper.exe")
LAUNCH = os.path.join(os.path.dirname(DRIVER), "telm_launch.exe")
BACK_TO_BACK = 10
# Where both Add/Remove entries send users (CMakeLists.txt, typed here again).
HELP_LINK = "https://www.telmmedsuite.example/"
ROUNDS = 3


@pytest.fixture(scope="module")
def wine():
    prefix = Prefix("nsis-uninstall-wine", display=True, user=SPACED_USER).start()
    yield prefix
    prefix.stop()


@pytest.fixture(scope="module")
def spaced(wine):
    return PerUser(wine, SPACED_FOLDER)


def setup_into(wine, packages, folder):
    """Runs the silent setup with /D=folder as a script types it: the folder
    last and without quotes, which Wine's own quoting of arguments cannot
    give, so through a launcher that passes the line as it is."""
    env = {**wine.env, "TELM_CMDLINE": f'"{windows_path(packages.setup)}" /S /D={folder}'}
    return subprocess.run([WINE, LAUNCH], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300).returncode


def uninstall(wine, installed):
    """Runs the entry's silent uninstall command as registered (the quoted
    Uninstall.exe, then /S) and returns its exit code as soon as that
    process ends, as a script's wait does: not when its output closes, which
    a helper it started might still hold."""
    command = installed.entry()["QuietUninstallString"]
    program, _, arguments = command[1:].partition('"')
    assert command.startswith('"') and arguments.strip() == "/S", command
    return wine.start_program(program, "/S").wait(timeout=300)


def temp_dir(wine):
    """%TEMP% of the prefix's user, on the host."""
    done = wine.run("cmd", "/c", "echo %TEMP%")
    windows = done.stdout.decode().strip()
    assert windows.startswith("C:\\"), windows
    return wine.host(*windows[3:].split("\\"))


def temp_files(wine):
    temp = temp_dir(wine)
    return set(os.listdir(temp)) if os.path.isdir(temp) else set()


def test_install_into_a_folder_with_a_space(wine, spaced):
    assert setup_into(wine, THIS, SPACED_FOLDER) == 0
    assert sorted(spaced.state()["files"]) == sorted(
        ["TelmMedTool.exe", "Uninstall.exe", UNINSTALL_CORE, "user-guide.zh-CN.html",
         "THIRD-PARTY-NOTICES.txt"])
    # The uninstaller the setup writes is the one the bill of materials lists.
    assert read(os.path.join(spaced.folder, UNINSTALL_CORE)) == read(
        os.path.join(THIS.ship, UNINSTALL_CORE))
    entry = spaced.entry()
    assert entry["InstallLocation"] == SPACED_FOLDER
    assert entry["URLInfoAbout"] == HELP_LINK
    assert entry["QuietUninstallString"] == f'"{SPACED_FOLDER}\\Uninstall.exe" /S'


def test_installed_self_test(wine, spaced):
    assert wine.self_test(spaced.exe) == (0, SELF_TEST_REPORT)


def test_uninstall_refused_while_running(wine, spaced):
    before = spaced.state()
    program = wine.start_program(spaced.exe)
    try:
        assert wine.driver("wait", "60000", timeout=120).returncode == 0
        assert uninstall(wine, spaced) == RUNNING
        assert spaced.state() == before
        assert wine.driver("close").returncode == 0
        assert program.wait(timeout=60) == 0
    finally:
        if program.poll() is None:
            program.kill()
            program.wait(timeout=30)
    assert wine.wait_until_ended("TelmMedTool.exe")


def test_file_held_open_fails_and_keeps_the_entry(wine, spaced):
    guide = spaced.windows_folder + "\\user-guide.zh-CN.html"
    holder = subprocess.Popen([WINE, HELPER, "hold", guide], env=wine.env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    try:
        assert holder.stdout.readline() == b"held\n"
        assert uninstall(wine, spaced) == INCOMPLETE
        state = spaced.state()
        # The uninstall stopped at the held file: the entry and the shortcut
        # stay, and so do both uninstallers, to run it again.
        assert state["entry"] is not None and state["shortcut"] is not None
        assert {"Uninstall.exe", UNINSTALL_CORE, "user-guide.zh-CN.html"} <= set(state["files"])
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
    assert uninstall(wine, spaced) == 0
    assert spaced.state() == {"files": None, "shortcut": None, "entry": None}


def test_uninstall_leaves_only_a_copy_in_temp(wine, spaced):
    assert setup_into(wine, THIS, SPACED_FOLDER) == 0
    front = read(os.path.join(spaced.folder, "Uninstall.exe"))
    before = temp_files(wine)
    assert uninstall(wine, spaced) == 0
    assert spaced.state() == {"files": None, "shortcut": None, "entry": None}
    assert os.listdir(wine.host("My Apps")) == []
    left = temp_files(wine) - before
    assert len(left) == 1
    assert read(os.path.join(temp_dir(wine), left.pop())) == front


def test_rounds_leave_at_most_one_copy_in_temp(wine):
    """Files of the copies' name pattern that are not copies of Uninstall.exe
    (another program's temporary file, another exe) are not ours to delete."""
    temp = temp_dir(wine)
    foreign = {"tmuF00D.tmp": b"someone else's data\r\n", "tmuBEEF.tmp": read(DRIVER),
               "tmu.txt": b"not a match\r\n"}
    for name, data in foreign.items():
        with open(os.path.join(temp, name), "wb") as f:
            f.write(data)
    installed = PerUser(wine)
    copies = {read(os.path.join(packages.ship, "Uninstall.exe")) for packages in (THIS, OTHER)}
    for turn, packages in enumerate([THIS, OTHER, THIS]):
        assert wine.run(packages.setup, "/S").returncode == 0, turn
        assert uninstall(wine, installed) == 0, turn
        left = [name for name in temp_files(wine) if name.lower().startswith("tmu")
                and name.lower().endswith(".tmp") and name not in foreign
                and read(os.path.join(temp, name)) in copies]
        assert len(left) == 1, (turn, left)
    for name, data in foreign.items():
        assert read(os.path.join(temp, name)) == data, name


def test_back_to_back_uninstall_and_install(wine):
    """What a deployment script does: the uninstall, and the next version's
    setup the moment it returns; each time that version is the one
    installed, works and is listed once."""
    installed = PerUser(wine)
    assert " " in installed.windows_folder
    assert wine.run(THIS.setup, "/S").returncode == 0
    versions = [OTHER, THIS] * (BACK_TO_BACK // 2)
    started = time.monotonic()
    for turn, packages in enumerate(versions):
        assert uninstall(wine, installed) == 0, turn
        assert installed.state() == {"files": None, "shortcut": None, "entry": None}, turn
        assert wine.run(packages.setup, "/S").returncode == 0, turn
        assert read(os.path.join(installed.folder, "TelmMedTool.exe")) == read(packages.exe)
        entries = wine.uninstall_entries("HKCU", "TelmMedTool")
        assert [values["DisplayVersion"] for values in entries.values()] == [packages.version]
        assert wine.self_test(installed.exe) == (0, SELF_TEST_REPORT), turn
    print(f"{BACK_TO_BACK} rounds in {time.monotonic() - started:.1f} s")
