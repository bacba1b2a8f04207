"""The shipped exes take their delay-loaded system DLLs from System32 only,
never from a file of the same name beside them (a Downloads folder, a share):
each is copied as shipped into a folder with a space in its path, beside DLLs
planted under the names it delay-loads, and started so that it loads them,
with Wine told to prefer a native DLL where it finds one. Wine's +loaddll
trace names the file each load took."""

import os
import re
import shutil
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import THIS, WINE, Prefix  # noqa: E402

FOLDER = "Plant Test"
# What each exe delay-loads (cmake/delay-load.cmake, CMakeLists.txt), and
# how it is started so that it loads them: the program's window mode loads
# User32 first (without a display it ends once the window cannot be made);
# Uninstall.exe shows its box when it finds the program "running" (a folder
# where the exe would be cannot be opened for writing), which needs User32.
CASES = {
    "TelmMedTool.exe": {"dlls": ["user32", "gdi32", "shell32"], "loads": "user32",
                        "program_folder": False},
    "Uninstall.exe": {"dlls": ["user32"], "loads": "user32", "program_folder": True},
}


@pytest.fixture(scope="module")
def wine():
    prefix = Prefix("dll-search-wine").start()
    yield prefix
    prefix.stop()


@pytest.fixture(scope="module")
def planted_dll(wine):
    """A DLL of our own making that exports nothing: loaded in place of a
    system DLL, it would run in the program."""
    source = os.path.join(wine.dir, "planted.c")
    with open(source, "w") as f:
        f.write("int telm_planted(void) { return 1; }\n")
    dll = os.path.join(wine.dir, "planted.dll")
    subprocess.run([os.environ["TELM_C_COMPILER"], "-shared", "-o", dll, source], check=True,
                   timeout=120)
    return dll


def loaded(trace):
    """The Windows paths of every module Wine's +loaddll trace shows loaded."""
    return re.findall(r'trace:loaddll:\w+ Loaded L"([^"]*)"', trace)


@pytest.mark.parametrize("exe", CASES)
def test_delay_loaded_dlls_come_from_system32(wine, planted_dll, exe):
    case = CASES[exe]
    folder = wine.host(FOLDER, os.path.splitext(exe)[0])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(THIS.ship, exe), folder)
    for dll in case["dlls"]:
        shutil.copy(planted_dll, os.path.join(folder, dll + ".dll"))
    if case["program_folder"]:
        os.makedirs(os.path.join(folder, "TelmMedTool.exe"))
    windows_folder = f"C:\\{FOLDER}\\{os.path.splitext(exe)[0]}"
    env = {**wine.env, "WINEDEBUG": "+loaddll",
           "WINEDLLOVERRIDES": wine.env["WINEDLLOVERRIDES"] + ";"
           + ";".join(f"{dll}=n,b" for dll in case["dlls"])}
    done = subprocess.run([WINE, windows_folder + "\\" + exe], env=env, timeout=120,
                          stdin=subprocess.DEVNULL, capture_output=True)
    paths = loaded(done.stderr.decode("utf-8", "replace").replace("\\\\", "\\"))
    beside = [p for p in paths if p.lower().startswith(windows_folder.lower() + "\\")]
    assert beside == [windows_folder + "\\" + exe]
    assert f"C:\\windows\\system32\\{case['loads']}.dll" in paths
