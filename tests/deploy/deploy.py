"""Shared facts and helpers of the deployment tests (tests/deploy/): where the
packages of this build and of the second, other-version build are, the
version as CMake configured it, the PE version resource, and a private Wine
prefix in which a test installs packages without touching any other test's
state. Everything comes from the environment that cmake/package-tests.cmake
sets; nothing here types a version."""

import os
import struct
import subprocess
import sys
import time
import uuid

SOURCE_DIR = os.environ["TELM_SOURCE_DIR"]
BUILD_DIR = os.environ["TELM_BUILD_DIR"]
EXE = os.environ["TELM_EXE"]
VERSION = os.environ["TELM_VERSION"]
OTHER_VERSION = os.environ["TELM_OTHER_VERSION"]
OTHER_DIR = os.environ["TELM_OTHER_DIR"]
UPGRADE_CODE = os.environ["TELM_UPGRADE_CODE"]
SESSION = os.path.join(SOURCE_DIR, "tests", "wine", "session.sh")
WINE = "/usr/lib/wine/wine64"
# The test driver of the end-to-end tests (tests/driver/telm_driver.cpp):
# reads and answers message boxes, closes the main window.
DRIVER = os.environ["TELM_DRIVER"]
PER_USER_ENTRY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TelmMedTool"
# The uninstaller that NSIS writes beside Uninstall.exe, which hands over to it.
UNINSTALL_CORE = os.environ["TELM_UNINSTALL_CORE"]
# How often a registry query that ended without reg's answer is asked.
QUERY_TRIES = 3


# The expected texts and the reading of `reg query` are shared with the
# end-to-end tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import reg_query  # noqa: E402
from expected_texts import RECORD, SELF_TEST_REPORT  # noqa: E402,F401


def package_name(version):
    return f"TelmMedTool-{version}-win64"


def setup_name(version):
    """The one per-user setup of both builds."""
    return f"TelmMedTool-{version}-setup.exe"


class Packages:
    """The artefacts that cmake/make-package.cmake leaves in a build tree."""

    def __init__(self, build_dir, version, win32_dir):
        self.version = version
        self.dir = os.path.join(build_dir, "packages")
        self.ship = os.path.join(build_dir, "ship")
        name = package_name(version)
        self.zip = os.path.join(self.dir, name + ".zip")
        self.setup = os.path.join(self.dir, setup_name(version))
        self.msi = os.path.join(self.dir, name + ".msi")
        self.symbols = os.path.join(self.dir, name + "-symbols.zip")
        self.sums = os.path.join(self.dir, "SHA256SUMS")
        self.exe = os.path.join(self.ship, "TelmMedTool.exe")
        # The 32-bit build's files that the setup holds, as staged (and
        # signed) in its own tree.
        self.win32_ship = os.path.join(win32_dir, "ship")
        self.exe32 = os.path.join(self.win32_ship, f"TelmMedTool-{version}-win32",
                                  "TelmMedTool.exe")
        self.uninstall32 = os.path.join(self.win32_ship, "Uninstall.exe")

    def product_code(self):
        """The ProductCode that CMake derives: a name-based (SHA-1) UUID."""
        return "{" + str(uuid.uuid5(uuid.UUID(UPGRADE_CODE),
                                    f"TelmMedTool {self.version}")).upper() + "}"


THIS = Packages(BUILD_DIR, VERSION, os.environ["TELM_WIN32_DIR"])
OTHER = Packages(OTHER_DIR, OTHER_VERSION, OTHER_DIR + "-win32")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def file_version(data):
    """(file version, product version) of a PE file's VS_FIXEDFILEINFO, each
    as a four-part text, or None when it has none."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    ms, ls, pms, pls = struct.unpack_from("<IIII", data, at + 8)

    def text(high, low):
        return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"
    return text(ms, ls), text(pms, pls)


def next_version(version, part):
    """The release after version that raises part (0 major, 1 minor, 2
    patch) and zeroes the parts after it: 1.2.3 and 1 give 1.3.0."""
    numbers = [int(n) for n in version.split(".")]
    numbers[part] += 1
    return ".".join(str(n) for n in numbers[:part + 1] + [0] * (2 - part))


def four_part(version):
    return version + ".0"


def windows_path(unix_path):
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


def wait_until(condition, timeout=60):
    end = time.monotonic() + timeout
    while not condition() and time.monotonic() < end:
        time.sleep(0.2)
    return condition()


class Prefix:
    """A private Wine session (prefix, optional Xvfb display, persistent
    server) under the build tree; stop() ends exactly what start() began."""

    def __init__(self, name, display=False, user=None):
        self.dir = os.path.join(BUILD_DIR, name)
        self.display = display
        self.path = os.path.join(self.dir, "prefix")
        self.env = {**os.environ, "WINEPREFIX": self.path, "WINEDEBUG": "-all",
                    # No Mono or Gecko prompts, no menu entries on the host.
                    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
        self.env.pop("DISPLAY", None)
        # Wine names the Windows user, and so the profile folder, after $USER:
        # a name with a space puts %LOCALAPPDATA% under a path with one.
        self.user_name = user
        if user:
            self.env["USER"] = self.env["LOGNAME"] = user
        self.keeper = None

    def start(self):
        subprocess.run(["rm", "-rf", self.dir], check=True)
        args = [SESSION, "start", self.dir] + ([] if self.display else ["--no-display"])
        subprocess.run(args, check=True, timeout=600, stdin=subprocess.DEVNULL)
        if self.display:
            with open(os.path.join(self.dir, "display")) as f:
                self.env["DISPLAY"] = f.read().strip()
        if self.user_name:
            # Makes the user's profile folders.
            self.run("wineboot")
        if self.display:
            # Wine's desktop process ends a moment after its last program; a
            # program and the driver that waits for its window, started
            # together, would then both start a new one, in which one of them
            # now and then hangs (seen: the driver's wait never ended). The
            # keeper stays on the one desktop until stop().
            self.keeper = subprocess.Popen([WINE, DRIVER, "keep-desktop"], env=self.env,
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.DEVNULL)
            assert self.keeper.stdout.readline() == b"kept\n", "the desktop keeper did not start"
        return self

    def stop(self):
        if self.keeper is not None:
            self.keeper.stdin.close()
            self.keeper.wait(timeout=60)
            self.keeper = None
        subprocess.run([SESSION, "stop", self.dir], timeout=120)

    def run(self, *args, timeout=300):
        return subprocess.run([WINE, *args], env=self.env, timeout=timeout,
                              stdin=subprocess.DEVNULL, capture_output=True)

    def start_program(self, *args):
        return subprocess.Popen([WINE, *args], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def driver(self, *args, timeout=60):
        return self.run(DRIVER, *args, timeout=timeout)

    def running_images(self):
        """The image names of the processes running in this prefix, as Wine's
        own process list has them (its tasklist prints nothing)."""
        done = self.run("wmic", "process", "get", "name", timeout=60)
        lines = done.stdout.decode("utf-16", "replace").splitlines()
        return {line.strip().lower() for line in lines[1:] if line.strip()}

    def wait_until_ended(self, image, timeout=60):
        """Waits until no process of the image name runs: Wine has then
        released its files."""
        return wait_until(lambda: image.lower() not in self.running_images(), timeout)

    def user(self):
        if self.user_name:
            return self.user_name
        users = os.path.join(self.path, "drive_c", "users")
        return [u for u in os.listdir(users) if u != "Public"][0]

    def host(self, *parts):
        """A path under drive_c on the host."""
        return os.path.join(self.path, "drive_c", *parts)

    def records_dir(self):
        return self.host("users", self.user(), "AppData", "Local", "TelmMedSuite", "records")

    def registry_values(self, key):
        """The values of a registry key as {name: text}, or None when reg says
        it is missing. A query that ends without reg's answer (once seen on a
        busy machine: a key in place read as missing) gave no answer about the
        key and is asked again; three such ends fail with what was printed."""
        ends = []
        for _ in range(QUERY_TRIES):
            done = self.run("reg", "query", key)
            if done.returncode == 0 and reg_query.KEY_LINE in done.stdout:
                return reg_query.values_of(done.stdout)
            if done.returncode == 1 and reg_query.MISSING in done.stdout + done.stderr:
                return None
            ends.append((done.returncode, done.stdout, done.stderr))
            print(f"reg query {key}: no answer: {ends[-1]}", file=sys.stderr)
        raise AssertionError(f"reg query {key} gave no answer {QUERY_TRIES} times: {ends}")

    def uninstall_entries(self, hive, display_name):
        """The installed-programs entries of hive (HKLM or HKCU) whose
        DisplayName is display_name, as {key: values}."""
        root = hive + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall"
        done = self.run("reg", "query", root)
        entries = {}
        # reg prints each subkey on a line of its own, with the hive's long name.
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            head, _, subkey = line.strip().rpartition("\\")
            if not head.upper().endswith("\\UNINSTALL") or not subkey:
                continue
            values = self.registry_values(root + "\\" + subkey) or {}
            if values.get("DisplayName") == display_name:
                entries[subkey] = values
        return entries

    def self_test(self, exe_windows_path):
        """Runs the installed exe's self-test with its report in the user's
        %TEMP% (the program folder is not writable for users); returns
        (exit code, report bytes or None)."""
        temp = self.host("users", self.user(), "Temp")
        os.makedirs(temp, exist_ok=True)
        report = os.path.join(temp, "telm-selftest.txt")
        if os.path.exists(report):
            os.remove(report)
        windows_report = f"C:\\users\\{self.user()}\\Temp\\telm-selftest.txt"
        done = self.run(exe_windows_path, "--selftest", windows_report)
        return done.returncode, (read(report) if os.path.exists(report) else None)


class PerUser:
    """The per-user installation in a prefix: the program folder, the Start
    menu shortcut and the installed-programs entry of the prefix's user."""

    def __init__(self, prefix, windows_folder=None):
        """The installation in its default folder, or in windows_folder (a
        folder under C:, as /D= names it)."""
        user = prefix.user()
        self.prefix = prefix
        self.windows_folder = (windows_folder or
                               f"C:\\users\\{user}\\AppData\\Local\\Programs\\TelmMedTool")
        self.folder = prefix.host(*self.windows_folder[3:].split("\\"))
        self.exe = self.windows_folder + "\\TelmMedTool.exe"
        self.uninstaller = self.windows_folder + "\\Uninstall.exe"
        self.shortcut = prefix.host("users", user, "AppData", "Roaming", "Microsoft", "Windows",
                                    "Start Menu", "Programs", "TelmMedTool.lnk")

    def entry(self):
        return self.prefix.registry_values(PER_USER_ENTRY)

    def state(self):
        """What an install or an uninstall changes: the program folder's files
        with their bytes, the shortcut's bytes and the entry's values (None
        for what is not there)."""
        files = None
        if os.path.isdir(self.folder):
            files = {name: read(os.path.join(self.folder, name))
                     for name in sorted(os.listdir(self.folder))}
        shortcut = read(self.shortcut) if os.path.exists(self.shortcut) else None
        return {"files": files, "shortcut": shortcut, "entry": self.entry()}
