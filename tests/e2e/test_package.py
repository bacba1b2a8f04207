"""The packages as a hospital's IT uses them, under Wine in a prefix of this
test's own (so that installing touches no other test's state): the silent
per-user install puts the exe, the guide, the Start-menu shortcut and the
installed-programs entry in place; the installed exe passes its self-test;
the silent uninstall removes the program but never the user's records; the
ZIP unpacks to a folder whose exe runs."""

import base64
import os
import re
import struct
import sys
import zipfile
from types import SimpleNamespace

import pytest

from winetest import scratch_dir

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "deploy"))
from deploy import (RECORD, SELF_TEST_REPORT as REPORT, SOURCE_DIR, THIS,  # noqa: E402
                    UNINSTALL_CORE, Prefix, package_name, read, windows_path)

NAME = package_name(THIS.version)
NOTICES = "THIRD-PARTY-NOTICES.txt"
GUIDE = "user-guide.zh-CN.html"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TelmMedTool"


def shortcut(path):
    """Target, icon location and icon index of a .lnk file (the parts of the
    Shell Link format that say what it starts and which picture it shows)."""
    with open(path, "rb") as f:
        data = f.read()
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    offset = 0x4C
    if flags & 0x01:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & 0x02:  # HasLinkInfo: the local base path is the target
        info = offset
        base = info + struct.unpack_from("<I", data, info + 0x10)[0]
        target = data[base:data.index(b"\0", base)].decode("latin-1")
        offset += struct.unpack_from("<I", data, info)[0]
    strings = {}
    unicode = bool(flags & 0x80)
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "workdir"),
                      (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, offset)
            size = count * 2 if unicode else count
            raw = data[offset + 2:offset + 2 + size]
            # Wine counts the terminating zero in; Windows does not.
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            offset += 2 + size
    return target, strings.get("icon"), icon_index


def check_guide(data):
    """The guide is one self-contained page: Chinese, with every screenshot
    of its source embedded, the self-test explained and its bold notes bold."""
    text = data.decode("utf-8")
    assert '<html lang="zh-CN">' in text
    assert "TelmMedTool.exe --selftest report.txt" in text
    for bold in ("重要提示：", "局限：", "按键：", "退出码：", "窗口中的中文显示为方框："):
        assert f"<strong>{bold}</strong>" in text
    assert "**" not in text
    images = re.findall(r'<img[^>]* src="([^"]*)"', text)
    with open(os.path.join(SOURCE_DIR, "docs", "user-guide.zh-CN.md"), encoding="utf-8") as f:
        shots = re.findall(r"!\[[^\]]*\]\(shots/[^)]+\.png\)", f.read())
    assert len(images) == len(shots) > 0
    for source in images:
        assert source.startswith("data:image/png;base64,")
        png = base64.b64decode(source.split(",", 1)[1])
        assert png[:8] == b"\x89PNG\r\n\x1a\n"


def self_test(prefix, what, exe_windows_path):
    folder = scratch_dir("package-" + what)
    report = os.path.join(folder, "report.txt")
    done = prefix.run(exe_windows_path, "--selftest", windows_path(report))
    assert done.returncode == 0
    assert os.path.exists(report), report
    assert read(report) == REPORT


@pytest.fixture(scope="module")
def package_prefix():
    """A Wine prefix of this module's own, with its server; stopped at the end."""
    prefix = Prefix("package-wine").start()
    yield prefix
    prefix.stop()


@pytest.fixture(scope="module")
def places(package_prefix):
    user = package_prefix.user()
    home = package_prefix.host("users", user)
    folder = "C:\\users\\" + user + "\\AppData\\Local\\Programs\\TelmMedTool"
    start_menu = os.path.join(home, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                              "Programs")
    return SimpleNamespace(
        prefix=package_prefix,
        programs=os.path.join(home, "AppData", "Local", "Programs", "TelmMedTool"),
        link=os.path.join(start_menu, "TelmMedTool.lnk"),
        folder=folder,
        installed_exe=folder + "\\TelmMedTool.exe",
        records=os.path.join(home, "AppData", "Local", "TelmMedSuite", "records"))


def install(places):
    done = places.prefix.run(THIS.setup, "/S")
    assert done.returncode == 0


def uninstall(places):
    """Uninstall.exe /S returns once the uninstall is over: both
    uninstallers are gone by then (only its own copy in %TEMP% is left)."""
    done = places.prefix.start_program(places.folder + "\\Uninstall.exe", "/S").wait(timeout=300)
    assert done == 0
    for name in ("Uninstall.exe", UNINSTALL_CORE):
        assert not os.path.exists(os.path.join(places.programs, name))


@pytest.fixture(scope="module")
def installed(places):
    """The program installed silently once for the checks that only look."""
    install(places)
    return places


def test_package_sizes():
    for package in (THIS.setup, THIS.zip):
        print(f"{os.path.basename(package)}: {os.path.getsize(package)} bytes")
        assert os.path.getsize(package) > 0


def test_setup_is_32_bit_and_asks_no_elevation():
    # A 32-bit installer, which starts on 32-bit and 64-bit Windows alike and
    # installs the build that fits (tests/deploy/test_setup_both.py), that
    # asks for no administrator rights.
    setup = read(THIS.setup)
    pe = struct.unpack_from("<I", setup, 0x3C)[0]
    assert struct.unpack_from("<H", setup, pe + 4)[0] == 0x14C
    assert b'level="asInvoker"' in setup


def test_install_files(installed):
    assert sorted(os.listdir(installed.programs)) == \
        sorted(["TelmMedTool.exe", GUIDE, NOTICES, "Uninstall.exe", UNINSTALL_CORE])
    assert read(os.path.join(installed.programs, "TelmMedTool.exe")) == read(THIS.exe)


def test_installed_guide(installed):
    check_guide(read(os.path.join(installed.programs, GUIDE)))


def test_start_menu_shortcut(installed):
    assert os.path.isfile(installed.link), installed.link
    target, icon, index = shortcut(installed.link)
    assert target == installed.installed_exe
    assert (icon, index) == (installed.installed_exe, 0)


def test_installed_programs_entry(installed):
    values = installed.prefix.registry_values(UNINSTALL_KEY) or {}
    folder = installed.folder
    expected = {"DisplayName": "TelmMedTool",
                "DisplayVersion": THIS.version,
                "Publisher": "TelmMedSuite",
                "DisplayIcon": installed.installed_exe + ",0",
                "InstallLocation": folder,
                "UninstallString": f'"{folder}\\Uninstall.exe"',
                "QuietUninstallString": f'"{folder}\\Uninstall.exe" /S'}
    assert {name: values.get(name) for name in expected} == expected


def test_installed_exe_self_test(installed):
    self_test(installed.prefix, "installed", installed.installed_exe)


def put_record(places):
    os.makedirs(places.records, exist_ok=True)
    with open(os.path.join(places.records, "T021.csv"), "wb") as f:
        f.write(RECORD)


def test_uninstall_keeps_user_files_and_records(places):
    install(places)
    # A record the user saved, and a file of theirs beside the program.
    put_record(places)
    with open(os.path.join(places.programs, "notes.txt"), "wb") as f:
        f.write(b"ward 3")
    uninstall(places)
    assert sorted(os.listdir(places.programs)) == ["notes.txt"]  # only the user's file
    assert not os.path.exists(places.link)  # shortcut removed
    assert places.prefix.registry_values(UNINSTALL_KEY) is None  # installed-programs entry removed
    assert os.listdir(places.records) == ["T021.csv"]
    assert read(os.path.join(places.records, "T021.csv")) == RECORD
    os.remove(os.path.join(places.programs, "notes.txt"))


def test_uninstall_removes_program_folder_keeps_records(places):
    # Without a file of the user's, the program's folder goes too; the
    # records stay all the same.
    install(places)
    put_record(places)
    uninstall(places)
    assert not os.path.exists(places.programs)
    assert read(os.path.join(places.records, "T021.csv")) == RECORD


@pytest.fixture(scope="module")
def unpacked(package_prefix):
    folder = scratch_dir("package-zip")
    with zipfile.ZipFile(THIS.zip) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        archive.extractall(folder)
    return names, os.path.join(folder, NAME), package_prefix


def test_zip_contents(unpacked):
    names = unpacked[0]
    assert names == sorted([NAME + "/TelmMedTool.exe", NAME + "/" + GUIDE, NAME + "/" + NOTICES])


def test_zip_exe_runs(unpacked):
    exe = os.path.join(unpacked[1], "TelmMedTool.exe")
    assert read(exe) == read(THIS.exe)
    self_test(unpacked[2], "unpacked", windows_path(exe))


def test_zip_guide(unpacked):
    check_guide(read(os.path.join(unpacked[1], GUIDE)))
