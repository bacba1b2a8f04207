"""The per-machine MSI as hospital IT deploys it, under Wine in a prefix of
this test's own: its tables read back by msiinfo, a second packaging of the
same commit that gives the same bytes, then a silent install into the
64-bit Program Files, the installed exe's self-test, the second copy of the
release installed over the first as a repair, an in-place major
upgrade to the other version's MSI, the refusal of the older MSI over the
newer, and a silent removal that keeps the user's records. The steps build
on each other and run in file order."""

import os
import re
import shutil
import subprocess
import sys
import uuid

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (BUILD_DIR, OTHER, RECORD, SELF_TEST_REPORT, SOURCE_DIR, THIS, UPGRADE_CODE,  # noqa: E402
                    Prefix, file_version, four_part, read, windows_path)

FILES = sorted(["TelmMedTool.exe", "user-guide.zh-CN.html", "THIRD-PARTY-NOTICES.txt"])
INSTALLED_EXE = "C:\\Program Files\\TelmMedTool\\TelmMedTool.exe"
# Where the Add/Remove entry sends users; the per-user entry says the same.
HELP_LINK = "https://www.telmmedsuite.example/"
CONTACT = "support@telmmedsuite.example"
# Windows Installer's "fatal error during installation"; Wine hands exit
# codes to the host cut to 8 bits.
ERROR_INSTALL_FAILURE = 1603
# The copy of this release that the first of two packagings made; the
# second one's is THIS.msi.
FIRST_COPY = os.path.join(BUILD_DIR, "msi-first-copy", os.path.basename(THIS.msi))
INSTALL_FOLDER = "C:\\Program Files\\TelmMedTool\\"
# msidbCustomActionTypeProperty with a formatted text source: sets a property.
SET_PROPERTY = 51


def table(msi, name):
    """The rows of an MSI table as dicts by column name."""
    done = subprocess.run(["msiinfo", "export", msi, name], check=True, capture_output=True,
                          timeout=60)
    lines = done.stdout.decode("utf-8").splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


# --- The tables the steps below rely on. ---

def test_upgrade_table_replaces_older_and_detects_newer():
    rows = table(THIS.msi, "Upgrade")
    code = "{" + UPGRADE_CODE + "}"
    # Attributes 1: the found version is the minimum (older ones, which the
    # install removes); 2: it is included as a minimum, for newer ones.
    assert sorted((r["UpgradeCode"], r["VersionMin"], r["VersionMax"], r["Attributes"],
                   r["ActionProperty"]) for r in rows) == sorted([
        (code, "", THIS.version, "1", "WIX_UPGRADE_DETECTED"),
        (code, THIS.version, "", "2", "WIX_DOWNGRADE_DETECTED")])
    # The refusal's message (Wine's msiexec neither shows nor logs it).
    conditions = table(THIS.msi, "LaunchCondition")
    assert [r["Condition"] for r in conditions] == ["NOT WIX_DOWNGRADE_DETECTED"]
    assert conditions[0]["Description"].startswith(
        "A newer version of TelmMedTool is already installed.")
    sequence = {r["Action"]: int(r["Sequence"]) for r in table(THIS.msi, "InstallExecuteSequence")}
    assert sequence["FindRelatedProducts"] < sequence["LaunchConditions"]
    assert sequence["InstallValidate"] < sequence["RemoveExistingProducts"] < sequence[
        "InstallInitialize"]


def test_per_machine_64_bit_into_program_files():
    properties = {r["Property"]: r["Value"] for r in table(THIS.msi, "Property")}
    assert properties["ALLUSERS"] == "1"
    assert properties["UpgradeCode"] == "{" + UPGRADE_CODE + "}"
    assert properties["ARPPRODUCTICON"] == "TelmMedTool.ico"
    assert properties["ARPHELPLINK"] == HELP_LINK
    assert properties["ARPCONTACT"] == CONTACT
    assert properties["ARPURLINFOABOUT"] == HELP_LINK
    # ARPINSTALLLOCATION, which Windows Installer registers as the entry's
    # InstallLocation, set once the folder is resolved and before the
    # product is registered.
    actions = {r["Action"]: r for r in table(THIS.msi, "CustomAction")}
    location = [a for a in actions.values() if a["Source"] == "ARPINSTALLLOCATION"]
    assert [(int(a["Type"]), a["Target"]) for a in location] == [(SET_PROPERTY, "[INSTALLDIR]")]
    sequence = {r["Action"]: int(r["Sequence"]) for r in table(THIS.msi, "InstallExecuteSequence")}
    assert sequence["CostFinalize"] < sequence[location[0]["Action"]] < sequence["InstallValidate"]
    directories = {r["Directory"]: r for r in table(THIS.msi, "Directory")}
    assert directories["INSTALLDIR"]["Directory_Parent"] == "ProgramFiles64Folder"
    assert directories["INSTALLDIR"]["DefaultDir"] == "TelmMedTool"
    components = table(THIS.msi, "Component")
    assert components and all(r["Directory_"] == "INSTALLDIR" for r in components)
    # msidbComponentAttributes64bit
    assert all(int(r["Attributes"]) & 256 for r in components)
    assert sorted(r["FileName"] for r in table(THIS.msi, "File")) == FILES
    shortcuts = table(THIS.msi, "Shortcut")
    assert [(r["Directory_"], r["Name"], r["Target"]) for r in shortcuts] == [
        ("ProgramMenuFolder", "TelmMedTool", "[INSTALLDIR]TelmMedTool.exe")]


@pytest.mark.parametrize("packages", [THIS, OTHER], ids=["this", "other"])
def test_exe_is_a_versioned_file(packages):
    files = {r["File"]: r for r in table(packages.msi, "File")}
    assert files["TelmMedTool.exe"]["Version"] == four_part(packages.version)
    assert "TelmMedTool.exe" not in {r["File_"] for r in table(packages.msi, "MsiFileHash")}


def summary(msi, field):
    done = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True,
                          timeout=60)
    return [line.split(":", 1)[1].strip() for line in done.stdout.decode().splitlines()
            if line.startswith(field + ":")][0]


def package_settings():
    """The values that cmake/packaging.cmake hands to the package step."""
    with open(os.path.join(BUILD_DIR, "package-settings.cmake")) as f:
        return dict(re.findall(r'^set\((\w+) "([^"]*)"\)$', f.read(), re.M))


def package_code(msi):
    return summary(msi, "Revision number (UUID)")


def test_a_second_packaging_is_the_same_package():
    """`make package` again on the same commit, as a second copy of a release
    is made from its tag: the same MSI, byte for byte, and so one
    PackageCode (a new one would make Windows Installer refuse the copy over
    the installed release with 1638)."""
    os.makedirs(os.path.dirname(FIRST_COPY), exist_ok=True)
    shutil.copyfile(THIS.msi, FIRST_COPY)
    subprocess.run(["cmake", "-DBINARY_DIR=" + BUILD_DIR, "-P",
                    os.path.join(SOURCE_DIR, "cmake", "make-package.cmake")],
                   check=True, capture_output=True, timeout=600)
    assert package_code(THIS.msi) == package_code(FIRST_COPY)
    assert read(THIS.msi) == read(FIRST_COPY)
    product = {r["Property"]: r["Value"] for r in table(THIS.msi, "Property")}
    assert product["ProductCode"] == THIS.product_code()


def test_another_version_is_another_package():
    assert re.fullmatch(r"\{[0-9A-F-]{36}\}", package_code(THIS.msi))
    assert package_code(OTHER.msi) != package_code(THIS.msi)


# --- Install, upgrade, refuse a downgrade, remove. ---

@pytest.fixture(scope="module")
def wine():
    prefix = Prefix("msi-wine").start()
    yield prefix
    prefix.stop()


def program_dir(wine):
    return wine.host("Program Files", "TelmMedTool")


def shortcut(wine):
    """The Start-menu shortcut. The MSI puts it in ProgramMenuFolder, which
    Windows resolves to the all-users Start menu for a per-machine install;
    Wine resolves it to the installing user's, whatever ALLUSERS says."""
    programs = ("Microsoft", "Windows", "Start Menu", "Programs", "TelmMedTool.lnk")
    for path in (wine.host("ProgramData", *programs),
                 wine.host("users", wine.user(), "AppData", "Roaming", *programs)):
        if os.path.exists(path):
            return path
    return None


def msiexec(wine, action, msi, log):
    """msiexec's exit code. Once, on an idle machine, it returned 1 without
    writing a line of its log: the package was never opened. Such a run
    never started the action and is run again, once; any other outcome
    counts, and a failure prints what msiexec printed."""
    log_path = os.path.join(wine.dir, log)
    for _ in range(2):
        done = wine.run("msiexec", action, windows_path(msi), "/qn", "/l*v",
                        windows_path(log_path))
        if done.returncode != 0:
            print(f"msiexec {action} {os.path.basename(msi)}: exit {done.returncode}, "
                  f"log written: {os.path.exists(log_path)}, {done.stdout!r} {done.stderr!r}")
        if done.returncode == 0 or os.path.exists(log_path):
            break
    return done.returncode


def entries(wine):
    return wine.uninstall_entries("HKLM", "TelmMedTool")


def test_silent_install(wine):
    assert msiexec(wine, "/i", THIS.msi, "install.log") == 0
    assert sorted(os.listdir(program_dir(wine))) == FILES
    installed = os.path.join(program_dir(wine), "TelmMedTool.exe")
    assert read(installed) == read(THIS.exe)
    assert read(os.path.join(program_dir(wine), "THIRD-PARTY-NOTICES.txt")) == read(
        os.path.join(SOURCE_DIR, "THIRD-PARTY-NOTICES.txt"))
    assert shortcut(wine) is not None
    found = entries(wine)
    assert list(found) == [THIS.product_code()]
    values = found[THIS.product_code()]
    assert values["Publisher"] == "TelmMedSuite"
    assert values["URLInfoAbout"] == HELP_LINK
    assert values["InstallLocation"] == INSTALL_FOLDER
    assert values["DisplayVersion"] == THIS.version
    # The entry's icon (ARPPRODUCTICON): Windows names it in DisplayIcon;
    # Wine writes no DisplayIcon but publishes the icon into its Installer
    # folder, which is what the entry shows there.
    icon = wine.host("windows", "Installer", THIS.product_code(), "TelmMedTool.ico")
    assert (values.get("DisplayIcon", "").endswith("TelmMedTool.ico")
            or (os.path.isfile(icon)
                and read(icon) == read(os.path.join(THIS.ship, "TelmMedTool.ico"))))


def test_installed_self_test(wine):
    status, report = wine.self_test(INSTALLED_EXE)
    assert status == 0
    assert report == SELF_TEST_REPORT


def squished(guid):
    """A GUID as Windows Installer keys its registration by it: each of the
    first three groups reversed, then each byte of the rest swapped."""
    hexes = uuid.UUID(guid).hex.upper()
    parts = [hexes[:8][::-1], hexes[8:12][::-1], hexes[12:16][::-1]]
    return "".join(parts) + "".join(hexes[i + 1] + hexes[i] for i in range(16, 32, 2))


def registered_package_code(wine):
    key = r"HKLM\Software\Classes\Installer\Products" + "\\" + squished(THIS.product_code())
    return (wine.registry_values(key) or {}).get("PackageCode")


def test_second_copy_installs_as_a_repair(wine):
    """The copy of the other packaging over the installed one. Windows
    refuses a package of the installed product with another PackageCode
    (1638); Wine installs it, so the PackageCode it registers shows which
    package it took."""
    before = registered_package_code(wine)
    assert before == squished(package_code(THIS.msi))
    assert msiexec(wine, "/i", FIRST_COPY, "repair.log") == 0
    assert registered_package_code(wine) == before
    assert list(entries(wine)) == [THIS.product_code()]
    assert read(os.path.join(program_dir(wine), "TelmMedTool.exe")) == read(THIS.exe)
    assert wine.self_test(INSTALLED_EXE) == (0, SELF_TEST_REPORT)


def test_newer_version_upgrades_in_place(wine):
    assert msiexec(wine, "/i", OTHER.msi, "upgrade.log") == 0
    assert sorted(os.listdir(program_dir(wine))) == FILES
    installed = read(os.path.join(program_dir(wine), "TelmMedTool.exe"))
    assert file_version(installed)[0] == four_part(OTHER.version)
    assert installed == read(OTHER.exe)
    assert list(entries(wine)) == [OTHER.product_code()]
    assert entries(wine)[OTHER.product_code()]["DisplayVersion"] == OTHER.version
    status, report = wine.self_test(INSTALLED_EXE)
    assert (status, report) == (0, SELF_TEST_REPORT)


def test_older_version_is_refused(wine):
    assert msiexec(wine, "/i", THIS.msi, "downgrade.log") == ERROR_INSTALL_FAILURE & 0xFF
    installed = read(os.path.join(program_dir(wine), "TelmMedTool.exe"))
    assert file_version(installed)[0] == four_part(OTHER.version)
    assert list(entries(wine)) == [OTHER.product_code()]


def test_silent_removal_keeps_records(wine):
    records = wine.records_dir()
    os.makedirs(records, exist_ok=True)
    record = os.path.join(records, "T021.csv")
    with open(record, "wb") as f:
        f.write(RECORD)
    assert msiexec(wine, "/x", OTHER.msi, "remove.log") == 0
    assert not os.path.exists(program_dir(wine))
    assert shortcut(wine) is None
    assert entries(wine) == {}
    assert os.listdir(records) == ["T021.csv"]
    assert read(record) == RECORD
