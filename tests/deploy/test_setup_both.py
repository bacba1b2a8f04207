"""The one per-user setup of both builds. Its stub is 32-bit, so that it
starts on 32-bit Windows too, and it installs the build that fits the
running Windows: in a 64-bit Windows (a 64-bit Wine prefix) the 64-bit exe,
in a 32-bit Windows (a WINEARCH=win32 prefix, where this machine runs 32-bit
programs) the 32-bit exe, each with its own Uninstall.exe, into the same
per-user folder with the same entry; the installed self-test gives the
report, and the entry's uninstall command removes it all."""

import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (SELF_TEST_REPORT, SOURCE_DIR, THIS, UNINSTALL_CORE,  # noqa: E402
                    PerUser, Prefix, read)

RUNS_32BIT = os.path.join(SOURCE_DIR, "tests", "wine", "runs_32bit.sh")
# IMAGE_FILE_MACHINE_I386 and _AMD64, the PE header's machine.
I386 = 0x14C
AMD64 = 0x8664
FILES = sorted(["TelmMedTool.exe", "user-guide.zh-CN.html", "THIRD-PARTY-NOTICES.txt",
                "Uninstall.exe", UNINSTALL_CORE])


def machine(data):
    pe = int.from_bytes(data[0x3C:0x40], "little")
    assert data[pe:pe + 4] == b"PE\0\0"
    return int.from_bytes(data[pe + 4:pe + 6], "little")


class Prefix32(Prefix):
    """A 32-bit Windows: a WINEARCH=win32 prefix run by Wine's 32-bit loader.
    stop() ends exactly its own server."""

    LOADER = "/usr/lib/wine/wine"

    def __init__(self, name):
        super().__init__(name)
        self.env["WINEARCH"] = "win32"

    def start(self):
        subprocess.run(["rm", "-rf", self.dir], check=True)
        os.makedirs(self.dir)
        done = self.run("wineboot", "-i", timeout=600)
        assert done.returncode == 0, done
        return self

    def stop(self):
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=self.env, timeout=120)

    def run(self, *args, timeout=300):
        return subprocess.run([self.LOADER, *args], env=self.env, timeout=timeout,
                              stdin=subprocess.DEVNULL, capture_output=True)

    def start_program(self, *args):
        return subprocess.Popen([self.LOADER, *args], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


@pytest.fixture(scope="module")
def wine64():
    prefix = Prefix("setup-wine64").start()
    yield prefix
    prefix.stop()


@pytest.fixture(scope="module")
def wine32():
    probe = subprocess.run([RUNS_32BIT], capture_output=True, text=True)
    if probe.returncode != 0:
        pytest.skip("NOT RUN: the setup in a 32-bit Wine prefix: " + probe.stdout.strip())
    prefix = Prefix32("setup-wine32").start()
    yield prefix
    prefix.stop()


def test_setup_is_a_32_bit_program():
    assert machine(read(THIS.setup)) == I386


def uninstall(prefix, installed):
    """The entry's silent uninstall command as registered; its exit code."""
    command = installed.entry()["QuietUninstallString"]
    program, _, arguments = command[1:].partition('"')
    assert command.startswith('"') and arguments.strip() == "/S", command
    return prefix.start_program(program, "/S").wait(timeout=300)


def install_run_and_remove(prefix, exe, uninstaller, expected_machine):
    assert prefix.run(THIS.setup, "/S").returncode == 0
    installed = PerUser(prefix)
    assert sorted(os.listdir(installed.folder)) == FILES
    program = read(os.path.join(installed.folder, "TelmMedTool.exe"))
    assert machine(program) == expected_machine
    assert program == read(exe)
    assert read(os.path.join(installed.folder, "Uninstall.exe")) == read(uninstaller)
    entry = installed.entry()
    assert entry["DisplayVersion"] == THIS.version
    assert entry["InstallLocation"] == installed.windows_folder
    assert prefix.self_test(installed.exe) == (0, SELF_TEST_REPORT)
    assert uninstall(prefix, installed) == 0
    assert installed.state() == {"files": None, "shortcut": None, "entry": None}


def test_64_bit_windows_gets_the_64_bit_build(wine64):
    assert os.path.isdir(wine64.host("Program Files (x86)"))  # a 64-bit Windows
    install_run_and_remove(wine64, THIS.exe, os.path.join(THIS.ship, "Uninstall.exe"), AMD64)


def test_32_bit_windows_gets_the_32_bit_build(wine32):
    assert not os.path.exists(wine32.host("Program Files (x86)"))  # a 32-bit Windows
    install_run_and_remove(wine32, THIS.exe32, THIS.uninstall32, I386)

