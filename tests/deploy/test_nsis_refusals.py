"""The per-user installer's rules as a deployment script and a person meet
them, under Wine with a display in a prefix of this test's own whose user
name has a space (so the program folder's path has one too): the entry
shows the version as major.minor.patch; the installed exe is terminal-server
aware; the same version over itself repairs; the uninstaller refuses while
the installed program runs (silent: exit code 2; interactive: a message to
close the program first) and removes nothing, and the same uninstall goes
through once the program has ended, everything removed when it returns but
the records; an older version
over a newer one is refused (silent: exit code 3; interactive: a message
naming both versions) and changes nothing. The steps build on each other
and run in file order."""

import json
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (DRIVER, OTHER, RECORD, SELF_TEST_REPORT, SOURCE_DIR, THIS,  # noqa: E402
                    UNINSTALL_CORE, WINE, PerUser, Prefix, read, wait_until)

# A user name with a space, as on many ward computers.
SPACED_USER = "Wang Fang"
# The installer's exit codes when it refuses.
RUNNING = 2
NEWER_INSTALLED = 3
# The titles NSIS gives the boxes of the installer and of the uninstaller.
SETUP_TITLE = "TelmMedTool 安装"
UNINSTALL_TITLE = "TelmMedTool 卸载"
# Built beside the driver (tests/driver): holds a file open without sharing.
HELPER = os.path.join(os.path.dirname(DRIVER), "telm_records_helper.exe")
UNINSTALL_WHILE_RUNNING = ("TelmMedTool 正在运行，无法卸载。\r\n"
                           "请先关闭所有 TelmMedTool 窗口，再重新运行卸载程序。本次卸载未做任何更改。")


def downgrade_message(installed, offered):
    return (f"已安装较新的 TelmMedTool {installed}，不能用较旧的 {offered} 覆盖。\r\n"
            f"如需改用 {offered}，请先卸载 {installed}。本次安装未做任何更改。")


@pytest.fixture(scope="module")
def wine():
    prefix = Prefix("nsis-refusals-wine", display=True, user=SPACED_USER).start()
    yield prefix
    prefix.stop()


@pytest.fixture(scope="module")
def installed(wine):
    return PerUser(wine)


def registered_command(installed, name):
    """The command of the entry's value name (UninstallString or
    QuietUninstallString) as Windows splits it: the quoted program, then the
    arguments."""
    text = installed.entry()[name]
    assert text.startswith('"'), text
    program, _, arguments = text[1:].partition('"')
    return [program, *arguments.split()]


# How a deployment script or IT starts the silent uninstall, as exact
# command lines: as the entry registers it, and typed by hand; and the
# uninstaller that Uninstall.exe starts, run in place, which checks again in
# case the program was started in between (its _?= takes the rest of the
# line, spaces and all, and no quotes).
SILENT_UNINSTALLS = {
    "registered": lambda installed: installed.entry()["QuietUninstallString"],
    "typed": lambda installed: f'"{installed.uninstaller}" /S',
    "core in place": lambda installed: (f'"{installed.windows_folder}\\{UNINSTALL_CORE}" /S '
                                        f"_?={installed.windows_folder}"),
}
# Starts a program with an exact command line (tests/driver/launch.cpp):
# Wine's quoting of separate arguments would quote the _?= word.
LAUNCH = os.path.join(os.path.dirname(DRIVER), "telm_launch.exe")


def run_command_line(wine, command_line):
    env = {**wine.env, "TELM_CMDLINE": command_line}
    return subprocess.run([WINE, LAUNCH], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300).returncode


def handed_over(wine, *command):
    """Runs an uninstall command and returns its exit code as soon as it
    ends: the copy in %TEMP% that it may hand over to inherits its output,
    which must not be waited for."""
    return wine.start_program(*command).wait(timeout=120)


def box(wine, title):
    """Waits for the message box with title; returns the driver's
    description of it (text, ok: the screen rectangle of its OK button)."""
    done = wine.driver("box", title, "30000")
    assert done.returncode == 0, done.stderr.decode("utf-8", "replace")
    return json.loads(done.stdout)


def press_ok(wine, shown):
    """Clicks the OK button of a box as a person does."""
    x, y, width, height = shown["ok"]
    for args in (["mousemove", x + width // 2, y + height // 2], ["click", "1"]):
        subprocess.run(["xdotool", *map(str, args)], env=wine.env, check=True, timeout=30)


def test_install_shows_major_minor_patch(wine, installed):
    assert " " in installed.windows_folder
    assert wine.run(THIS.setup, "/S").returncode == 0
    assert installed.entry()["DisplayVersion"] == THIS.version
    assert installed.entry()["InstallLocation"] == installed.windows_folder


def test_installed_self_test(wine, installed):
    assert wine.self_test(installed.exe) == (0, SELF_TEST_REPORT)


def test_entry_names_publisher_help_link_and_contact(installed):
    """The same as the MSI's entry (ARPHELPLINK, ARPCONTACT)."""
    entry = installed.entry()
    assert (entry["Publisher"], entry["HelpLink"], entry["Contact"]) == (
        "TelmMedSuite", "https://www.telmmedsuite.example/", "support@telmmedsuite.example")


def test_installed_exe_is_terminal_server_aware(installed):
    """The PE header of what reaches the ward computer, as `objdump -p`
    shows it: ASLR, DEP and terminal-server awareness (the signed exe of the
    other version too)."""
    check = os.path.join(SOURCE_DIR, "tests", "e2e", "check_hardening.sh")
    done = subprocess.run([check, os.path.join(installed.folder, "TelmMedTool.exe"), OTHER.exe],
                          capture_output=True, timeout=60)
    assert done.returncode == 0, done.stdout.decode()


def test_same_version_repairs(wine, installed):
    before = installed.state()
    os.remove(os.path.join(installed.folder, "user-guide.zh-CN.html"))
    os.remove(installed.shortcut)
    assert wine.run(THIS.setup, "/S").returncode == 0
    after = installed.state()
    assert (after["files"], after["entry"]) == (before["files"], before["entry"])
    # The shortcut is made anew; it holds the times of the exe it points to.
    assert after["shortcut"] is not None


@pytest.fixture(scope="module")
def running(wine, installed):
    """The installed program, started as a person does and shown; closed
    (and waited for) by the first test that needs it ended."""
    program = wine.start_program(installed.exe)
    assert wine.driver("wait", "60000", timeout=120).returncode == 0
    yield program
    if program.poll() is None:
        program.kill()
        program.wait(timeout=30)


def test_interactive_uninstall_says_to_close_the_program(wine, installed, running):
    before = installed.state()
    # As the entry's UninstallString starts it when a person asks to remove
    # the program.
    uninstall = wine.start_program(*registered_command(installed, "UninstallString"))
    shown = box(wine, UNINSTALL_TITLE)
    assert shown["text"] == UNINSTALL_WHILE_RUNNING
    press_ok(wine, shown)
    assert uninstall.wait(timeout=60) == RUNNING
    assert installed.state() == before


@pytest.mark.parametrize("how", SILENT_UNINSTALLS)
def test_silent_uninstall_refused_while_running(wine, installed, running, how):
    before = installed.state()
    assert run_command_line(wine, SILENT_UNINSTALLS[how](installed)) == RUNNING
    assert installed.state() == before


def test_uninstall_goes_through_once_the_program_has_ended(wine, installed, running):
    records = wine.records_dir()
    os.makedirs(records, exist_ok=True)
    record = os.path.join(records, "T021.csv")
    with open(record, "wb") as f:
        f.write(RECORD)
    assert wine.driver("close").returncode == 0
    assert running.wait(timeout=60) == 0
    assert wine.wait_until_ended("TelmMedTool.exe")

    # The same command as the refused one; everything is gone when it returns.
    assert handed_over(wine, *registered_command(installed, "QuietUninstallString")) == 0
    assert installed.state() == {"files": None, "shortcut": None, "entry": None}
    assert os.listdir(records) == ["T021.csv"]
    assert read(record) == RECORD


def test_uninstall_waits_until_uninstall_exe_is_free(wine, installed):
    """Uninstall.exe ends a moment after the uninstaller it started has
    handed over; until then its file cannot go. Held open by another program
    here, it stays until released, and then goes with the folder."""
    assert wine.run(THIS.setup, "/S").returncode == 0
    front = os.path.join(installed.folder, "Uninstall.exe")
    holder = subprocess.Popen([WINE, HELPER, "hold", installed.uninstaller], env=wine.env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    try:
        assert holder.stdout.readline() == b"held\n"
        # Started as Uninstall.exe starts it; its copy removes the entry just
        # before it deletes the uninstallers.
        core = installed.windows_folder + "\\" + UNINSTALL_CORE
        assert handed_over(wine, core, "/S") == 0
        assert wait_until(lambda: installed.entry() is None, timeout=120)
        assert os.path.exists(front)
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
    assert wait_until(lambda: not os.path.exists(installed.folder), timeout=120)


def test_newer_version_installs_over_older(wine, installed):
    assert wine.run(THIS.setup, "/S").returncode == 0
    assert wine.run(OTHER.setup, "/S").returncode == 0
    state = installed.state()
    assert state["files"]["TelmMedTool.exe"] == read(OTHER.exe)
    assert state["entry"]["DisplayVersion"] == OTHER.version


def test_silent_older_over_newer_is_refused(wine, installed):
    before = installed.state()
    assert wine.run(THIS.setup, "/S").returncode == NEWER_INSTALLED
    assert installed.state() == before


def test_interactive_older_over_newer_names_both_versions(wine, installed):
    before = installed.state()
    setup = wine.start_program(THIS.setup)
    shown = box(wine, SETUP_TITLE)
    assert shown["text"] == downgrade_message(OTHER.version, THIS.version)
    press_ok(wine, shown)
    assert setup.wait(timeout=60) == NEWER_INSTALLED
    assert installed.state() == before
