"""The 32-bit build's packages in the release (cmake/make-package-win32.cmake):
the portable ZIP, the per-machine MSI for 32-bit Windows, the symbols and
the bill of materials, all in SHA256SUMS. The MSI is made as the 64-bit one
is (cmake/make-msi.cmake): a second packaging gives the same bytes, and its
Add/Remove entry carries URLInfoAbout and the install folder. It refuses on
64-bit Windows with a message that names the 64-bit MSI, and changes nothing
there; where this machine runs 32-bit programs it installs into the Program
Files of a 32-bit Windows (a 32-bit Wine prefix), runs, and is removed
again."""

import hashlib
import os
import re
import shutil
import subprocess
import sys
import zipfile

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import SOURCE_DIR, THIS, VERSION, Prefix, reg_query, windows_path  # noqa: E402
from test_msi import (CONTACT, HELP_LINK, INSTALL_FOLDER, SET_PROPERTY, msiexec,  # noqa: E402
                      package_code, table)

WIN32_DIR = os.environ["TELM_WIN32_DIR"]
NAME = f"TelmMedTool-{VERSION}-win32"
WIN64_MSI = f"TelmMedTool-{VERSION}-win64.msi"
ZIP = os.path.join(THIS.dir, NAME + ".zip")
MSI = os.path.join(THIS.dir, NAME + ".msi")
SYMBOLS = os.path.join(THIS.dir, NAME + "-symbols.zip")
SBOM = os.path.join(THIS.dir, NAME + ".spdx.json")
RUNS_32BIT = os.path.join(SOURCE_DIR, "tests", "wine", "runs_32bit.sh")
# The copy of the 32-bit MSI that the first of two packagings made.
FIRST_COPY = os.path.join(os.environ["TELM_BUILD_DIR"], "msi-win32-first-copy",
                          os.path.basename(MSI))
# Windows Installer's failure of a launch condition, cut to 8 bits by Wine.
ERROR_INSTALL_FAILURE = 1603
I386 = 0x14C


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def machine(data):
    pe = int.from_bytes(data[0x3C:0x40], "little")
    assert data[pe:pe + 4] == b"PE\0\0"
    return int.from_bytes(data[pe + 4:pe + 6], "little")


def product_code():
    return {r["Property"]: r["Value"] for r in table(MSI, "Property")}["ProductCode"]


def test_every_win32_artefact_is_in_the_sums():
    with open(THIS.sums) as f:
        sums = dict(reversed(line.split("  ", 1)) for line in f.read().splitlines())
    sums = {name.strip(): digest for name, digest in sums.items()}
    for path in (ZIP, MSI, SYMBOLS, SBOM):
        assert sums.get(os.path.basename(path)) == sha256(path), path
    # The 64-bit artefacts are still listed too.
    assert os.path.basename(THIS.msi) in sums and os.path.basename(THIS.setup) in sums


def test_zip_holds_the_32_bit_exe_guide_and_notices():
    with zipfile.ZipFile(ZIP) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        assert names == sorted(f"{NAME}/{f}" for f in
                               ("TelmMedTool.exe", "user-guide.zh-CN.html",
                                "THIRD-PARTY-NOTICES.txt"))
        exe = z.read(f"{NAME}/TelmMedTool.exe")
        guide = z.read(f"{NAME}/user-guide.zh-CN.html").decode("utf-8")
    assert machine(exe) == I386
    # Stripped: the shipped file carries no symbol table, and unsigned it is
    # the stripped build byte for byte.
    if not os.environ.get("TELM_SIGN_PFX"):
        with open(os.path.join(WIN32_DIR, "stripped", "TelmMedTool.exe"), "rb") as f:
            assert exe == f.read()
    # The guide names this package's files in its commands.
    assert NAME + ".msi" in guide


def test_symbols_hold_the_32_bit_debug_file():
    with zipfile.ZipFile(SYMBOLS) as z:
        debug = z.read(f"{NAME}-symbols/TelmMedTool.debug")
    with open(os.path.join(WIN32_DIR, "TelmMedTool.debug"), "rb") as f:
        assert debug == f.read()


def test_msi_is_for_32_bit_windows():
    directories = {r["Directory"] for r in table(MSI, "Directory")}
    assert "ProgramFilesFolder" in directories and "ProgramFiles64Folder" not in directories
    # msidbComponentAttributes64bit (256) on no component.
    assert all(int(r["Attributes"]) & 256 == 0 for r in table(MSI, "Component"))
    summary = subprocess.run(["msiinfo", "suminfo", MSI], capture_output=True, text=True,
                             check=True).stdout
    assert "Template: Intel;1033" in summary


def test_msi_entry_has_the_links_and_the_install_folder():
    properties = {r["Property"]: r["Value"] for r in table(MSI, "Property")}
    assert properties["ARPHELPLINK"] == HELP_LINK
    assert properties["ARPCONTACT"] == CONTACT
    assert properties["ARPURLINFOABOUT"] == HELP_LINK
    # ARPINSTALLLOCATION, set once the folder is resolved and before the
    # product is registered.
    actions = [a for a in table(MSI, "CustomAction") if a["Source"] == "ARPINSTALLLOCATION"]
    assert [(int(a["Type"]), a["Target"]) for a in actions] == [(SET_PROPERTY, "[INSTALLDIR]")]
    sequence = {r["Action"]: int(r["Sequence"]) for r in table(MSI, "InstallExecuteSequence")}
    assert sequence["CostFinalize"] < sequence[actions[0]["Action"]] < sequence["InstallValidate"]


def test_a_second_packaging_is_the_same_package():
    """The 32-bit part of `make package` again on the same commit: the same
    MSI, byte for byte, so one PackageCode, its own and not the 64-bit
    MSI's."""
    os.makedirs(os.path.dirname(FIRST_COPY), exist_ok=True)
    shutil.copyfile(MSI, FIRST_COPY)
    subprocess.run(["cmake", "-DBINARY_DIR=" + WIN32_DIR, "-DSTEP=package",
                    "-DRELEASE_TREE=" + os.environ["TELM_BUILD_DIR"], "-P",
                    os.path.join(SOURCE_DIR, "cmake", "make-package-win32.cmake")],
                   check=True, capture_output=True, timeout=600)
    assert re.fullmatch(r"\{[0-9A-F-]{36}\}", package_code(MSI))
    assert package_code(MSI) == package_code(FIRST_COPY)
    assert package_code(MSI) != package_code(THIS.msi)
    with open(MSI, "rb") as now, open(FIRST_COPY, "rb") as first:
        assert now.read() == first.read()


def test_msi_refuses_on_64_bit_windows_naming_the_64_bit_msi():
    conditions = {c["Condition"]: c["Description"] for c in table(MSI, "LaunchCondition")}
    assert conditions["Installed OR NOT VersionNT64"] == \
        f"This package is for 32-bit Windows. On 64-bit Windows install {WIN64_MSI} instead."


@pytest.fixture(scope="module")
def wine64():
    prefix = Prefix("msi-win32-wine").start()
    yield prefix
    prefix.stop()


def test_msi_changes_nothing_on_64_bit_windows(wine64):
    assert msiexec(wine64, "/i", MSI, "install-win32.log") == ERROR_INSTALL_FAILURE & 0xFF
    for folder in ("Program Files", "Program Files (x86)"):
        assert not os.path.exists(wine64.host(folder, "TelmMedTool")), folder
    assert wine64.uninstall_entries("HKLM", "TelmMedTool") == {}


# --- A 32-bit Windows: where this machine runs 32-bit programs. ---

@pytest.fixture(scope="module")
def wine32(tmp_path_factory):
    probe = subprocess.run([RUNS_32BIT], capture_output=True, text=True)
    if probe.returncode != 0:
        pytest.skip("NOT RUN: the 32-bit MSI in a 32-bit Wine prefix: " + probe.stdout.strip())
    folder = os.path.join(os.environ["TELM_BUILD_DIR"], "msi-win32-wine32")
    subprocess.run(["rm", "-rf", folder], check=True)
    os.makedirs(folder)
    env = {**os.environ, "WINEPREFIX": os.path.join(folder, "prefix"), "WINEARCH": "win32",
           "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
    env.pop("DISPLAY", None)

    def run(*args):
        return subprocess.run(["/usr/lib/wine/wine", *args], env=env, timeout=600,
                              stdin=subprocess.DEVNULL, capture_output=True)

    run("wineboot", "-i")
    try:
        yield env, run
    finally:
        subprocess.run(["/usr/lib/wine/wineserver", "-k"], env=env, timeout=120)


def test_msi_installs_runs_and_is_removed_on_32_bit_windows(wine32):
    env, run = wine32
    drive_c = os.path.join(env["WINEPREFIX"], "drive_c")
    assert not os.path.exists(os.path.join(drive_c, "Program Files (x86)"))  # a 32-bit Windows
    installed = os.path.join(drive_c, "Program Files", "TelmMedTool", "TelmMedTool.exe")
    log = os.path.join(os.path.dirname(env["WINEPREFIX"]), "install.log")
    done = run("msiexec", "/i", windows_path(MSI), "/qn", "/l*v", windows_path(log))
    assert done.returncode == 0, done
    assert os.path.exists(installed)
    report = os.path.join(os.path.dirname(env["WINEPREFIX"]), "report.txt")
    done = run(r"C:\Program Files\TelmMedTool\TelmMedTool.exe", "--selftest",
               windows_path(report))
    assert done.returncode == 0 and os.path.getsize(report) > 0
    # The entry as the 64-bit MSI's has it, with the 32-bit Program Files.
    key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall" + "\\" + \
        product_code()
    done = run("reg", "query", key)
    assert done.returncode == 0, done
    values = reg_query.values_of(done.stdout)
    assert values["URLInfoAbout"] == HELP_LINK
    assert values["InstallLocation"] == INSTALL_FOLDER
    assert values["DisplayVersion"] == VERSION
    done = run("msiexec", "/x", windows_path(MSI), "/qn")
    assert done.returncode == 0, done
    assert not os.path.exists(installed)
