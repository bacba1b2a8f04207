"""Shared helpers of the end-to-end tests: run the real exe under the test
session's Wine (prefix, display and server started by the fixtures in
conftest.py through tests/wine/session.sh)."""

import os
import pwd
import shutil
import subprocess

EXE = os.environ["TELM_EXE"]
WINE_RUN = os.environ["TELM_WINE_RUN"]
BUILD_DIR = os.environ["TELM_BUILD_DIR"]
WINE_DIR = os.environ["TELM_WINE_DIR"]
PREFIX = os.path.join(WINE_DIR, "prefix")

from expected_texts import SELF_TEST_REPORT  # noqa: E402,F401  (shared by the tests)


def windows_path(unix_path):
    """The Windows form of a host path, through Wine's Z: drive."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def wine(program, *args, cwd=None, timeout=120, check=False):
    """Runs a Windows program with args; returns the CompletedProcess."""
    return subprocess.run([WINE_RUN, program, *args], cwd=cwd, timeout=timeout,
                          stdin=subprocess.DEVNULL, capture_output=True, check=check)


def run_exact(command_tail, cwd):
    """Runs the exe with exactly this text after its quoted path as the raw
    command line (the launcher telm_launch passes it on unchanged)."""
    env = dict(os.environ)
    env["TELM_CMDLINE"] = f'"{windows_path(EXE)}"{command_tail}'
    return subprocess.run([WINE_RUN, os.environ["TELM_LAUNCH"]], cwd=cwd, env=env, timeout=120,
                          stdin=subprocess.DEVNULL, capture_output=True)


def scratch_dir(name):
    """A fresh, empty folder under the build tree for one test."""
    path = os.path.join(BUILD_DIR, "e2e-scratch", name)
    subprocess.run(["rm", "-rf", path], check=True)
    os.makedirs(path)
    return path


def record_paths():
    """The program's record places under Wine: local_appdata, suite
    (TelmMedSuite), folder (its records), file (T021.csv, the built-in
    tool's) and shown (that file as the program names it)."""
    from types import SimpleNamespace
    user = pwd.getpwuid(os.getuid()).pw_name
    local_appdata = os.path.join(PREFIX, "drive_c", "users", user, "AppData", "Local")
    suite = os.path.join(local_appdata, "TelmMedSuite")
    folder = os.path.join(suite, "records")
    return SimpleNamespace(
        local_appdata=local_appdata, suite=suite, folder=folder,
        file=os.path.join(folder, "T021.csv"),
        shown=f"C:\\users\\{user}\\AppData\\Local\\TelmMedSuite\\records\\T021.csv")


def clear_records():
    """Removes the record folder's parent, or a plain file a test left in its place."""
    suite = record_paths().suite
    shutil.rmtree(suite, ignore_errors=True)
    if os.path.lexists(suite):
        os.remove(suite)
