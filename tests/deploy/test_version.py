"""The version has one source, TELM_VERSION in CMake: this tree and a tree
configured with another version each show their own in the exe's version
resource, manifest and About text, in the package names, the installer's
version resource, the MSI's product version and code, and the shipped user
guide's text and commands (and no other version there)."""

import os
import re
import subprocess
import sys
import zipfile

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from deploy import (BUILD_DIR, OTHER, OTHER_DIR, THIS, file_version, four_part,  # noqa: E402
                    package_name, setup_name, read)

TREES = [pytest.param(BUILD_DIR, THIS, id="this"), pytest.param(OTHER_DIR, OTHER, id="other")]


def msi_properties(msi):
    done = subprocess.run(["msiinfo", "export", msi, "Property"], check=True,
                          capture_output=True, timeout=60)
    rows = [line.split("\t") for line in done.stdout.decode("utf-8").splitlines()[3:]]
    return {row[0]: row[1] for row in rows if len(row) == 2}


def test_the_versions_differ():
    assert THIS.version != OTHER.version


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_exe_version_resource(build_dir, packages):
    exe = read(os.path.join(build_dir, "TelmMedTool.exe"))
    version = four_part(packages.version)
    assert file_version(exe) == (version, version)
    for name in ("FileVersion", "ProductVersion"):
        entry = (name + "\0").encode("utf-16-le")
        assert entry in exe
        assert exe[exe.index(entry):].find((version + "\0").encode("utf-16-le")) < 64
    assert f'name="TelmMedSuite.TelmMedTool" version="{version}"'.encode() in exe


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_about_text_shows_major_and_minor(build_dir, packages):
    major, minor, _ = packages.version.split(".")
    exe = read(os.path.join(build_dir, "TelmMedTool.exe"))
    assert f"版本 V{major}.{minor}    官网：".encode("utf-16-le") in exe


def win32_artefacts(packages):
    """The 32-bit build's artefacts (package_build_win32), all of them or
    none: the other version's tree makes only the setup of both builds."""
    name = f"TelmMedTool-{packages.version}-win32"
    made = [name + ".msi", name + ".zip", name + "-symbols.zip", name + ".spdx.json"]
    present = [f for f in made if os.path.exists(os.path.join(packages.dir, f))]
    return made if present else []


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_package_names(build_dir, packages):
    name = package_name(packages.version)
    assert sorted(f for f in os.listdir(packages.dir)
                  if os.path.isfile(os.path.join(packages.dir, f))) == sorted(
        ["SHA256SUMS", name + ".msi", name + ".zip", setup_name(packages.version),
         name + "-symbols.zip", name + ".spdx.json"] + win32_artefacts(packages))


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_checksums_cover_every_artefact(build_dir, packages):
    done = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=packages.dir,
                          capture_output=True, timeout=60)
    assert done.returncode == 0, done.stdout + done.stderr
    listed = sorted(line.split("  ", 1)[1] for line in read(packages.sums).decode().splitlines())
    present = sorted(f for f in os.listdir(packages.dir) if f != "SHA256SUMS"
                     and os.path.isfile(os.path.join(packages.dir, f)))
    assert listed == present


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_installer_version_resource(build_dir, packages):
    version = four_part(packages.version)
    assert file_version(read(packages.setup)) == (version, version)


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_msi_product(build_dir, packages):
    properties = msi_properties(packages.msi)
    assert properties["ProductVersion"] == packages.version
    assert properties["ProductCode"] == packages.product_code()
    assert properties["ProductName"] == "TelmMedTool"
    assert properties["Manufacturer"] == "TelmMedSuite"


def test_each_version_is_its_own_product():
    assert msi_properties(THIS.msi)["ProductCode"] != msi_properties(OTHER.msi)["ProductCode"]
    assert (msi_properties(THIS.msi)["UpgradeCode"]
            == msi_properties(OTHER.msi)["UpgradeCode"])


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_zip_holds_the_stripped_exe_guide_and_notices(build_dir, packages):
    name = package_name(packages.version)
    with zipfile.ZipFile(packages.zip) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        assert names == [f"{name}/THIRD-PARTY-NOTICES.txt", f"{name}/TelmMedTool.exe",
                         f"{name}/user-guide.zh-CN.html"]
        assert archive.read(f"{name}/TelmMedTool.exe") == read(packages.exe)
        notices = archive.read(f"{name}/THIRD-PARTY-NOTICES.txt")
    assert notices == read(os.path.join(os.environ["TELM_SOURCE_DIR"],
                                        "THIRD-PARTY-NOTICES.txt"))


@pytest.mark.parametrize("build_dir, packages", TREES)
def test_shipped_guide_names_only_its_version(build_dir, packages):
    name = package_name(packages.version)
    with zipfile.ZipFile(packages.zip) as archive:
        guide = archive.read(f"{name}/user-guide.zh-CN.html").decode("utf-8")
    assert f"版本 {four_part(packages.version)}。" in guide
    for command in (f"msiexec /i {name}.msi", f"certutil -hashfile {name}.msi SHA256",
                    f"{setup_name(packages.version)} /S /D=D:\\Apps\\TelmMedTool"):
        assert command in guide
    assert set(re.findall(r"\d+\.\d+\.\d+(?:\.\d+)?", guide)) == {
        packages.version, four_part(packages.version)}
