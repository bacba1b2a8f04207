"""The exe's resources: the icon group drawn by resources/make_icon.py (seven
sizes, each image inside the exe), the version resource (the version that
CMake configured, TELM_VERSION) and the
manifest that makes the exe an ordinary per-user program, aware of each
monitor's DPI; and the window class showing that icon."""

import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import pytest

import winetest
from window_driver import x_environment

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_ICON = os.path.join(HERE, "..", "..", "resources", "make_icon.py")


def draw_icon(path):
    subprocess.run([sys.executable, MAKE_ICON, path], check=True, timeout=300)
    with open(path, "rb") as f:
        return f.read()


def icon_images(data):
    """(width, height, bit count, image bytes) of each image of an .ico file."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for i in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", data,
                                                                        6 + 16 * i)
        images.append((width or 256, height or 256, bits, data[offset:offset + size]))
    return (reserved, kind), images


@pytest.fixture(scope="module")
def icon(tmp_path_factory):
    """The icon file drawn twice, and its images."""
    scratch = tmp_path_factory.mktemp("icon")
    first = draw_icon(os.path.join(scratch, "a.ico"))
    second = draw_icon(os.path.join(scratch, "b.ico"))
    header, images = icon_images(first)
    return first, second, header, images


@pytest.fixture(scope="module")
def exe():
    with open(winetest.EXE, "rb") as f:
        return f.read()


def test_icon_drawn_the_same_every_time(icon):
    first, second, _, _ = icon
    assert first == second


def test_icon_sizes_and_alpha(icon):
    _, _, header, images = icon
    assert header == (0, 1)
    assert [(w, h) for w, h, _, _ in images] == \
        [(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (128, 128), (256, 256)]
    assert {bits for _, _, bits, _ in images} == {32}


def test_icon_images_in_the_exe(icon, exe):
    for width, _, _, image in icon[3]:
        assert image in exe, f"the {width}-pixel icon image"


def test_version_resource(exe):
    # The version as CMake configured it, never retyped here.
    major, minor, patch = (int(part) for part in os.environ["TELM_VERSION"].split("."))
    version = (major << 16 | minor, patch << 16)
    fixed_file_info = struct.pack("<IIIIII", 0xFEEF04BD, 0x00010000, *version, *version)
    assert fixed_file_info in exe  # file and product version
    for name in ("FileVersion", "ProductVersion"):
        assert name.encode("utf-16-le") in exe
    assert f"{major}.{minor}.{patch}.0".encode("utf-16-le") in exe


def test_manifest(exe):
    assert b'<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' in exe
    assert b"<supportedOS Id=" in exe


WINDOWS_SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WINDOWS_SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def test_manifest_declares_dpi_awareness(exe):
    """The window scales itself, so Windows must not stretch it: DPI-aware
    per monitor where Windows 8.1 ("true/pm") and 10 (PerMonitorV2 first)
    read it, system-wide on Windows 7, which reads the "true" alone."""
    manifest = re.search(rb"<\?xml.*?</assembly>", exe, re.S)
    assert manifest, "no manifest in the exe"
    root = ElementTree.fromstring(manifest.group(0))
    aware = [e.text.strip() for e in root.iter(WINDOWS_SETTINGS_2005 + "dpiAware")]
    awareness = [e.text.strip() for e in root.iter(WINDOWS_SETTINGS_2016 + "dpiAwareness")]
    assert aware == ["true/pm"]
    assert len(awareness) == 1
    assert [name.strip() for name in awareness[0].split(",")][0] == "PerMonitorV2"


DELAY_IMPORTS = os.path.join(HERE, "..", "..", "cmake", "delay_imports.py")
# DPI functions that Windows 7 SP1 lacks: the exe looks them up by name.
NEWER_DPI_FUNCTION = re.compile(r"\w*ForDpi|GetDpiFor\w+|SetProcessDpiAwareness\w*|"
                                r"SetThreadDpiAwarenessContext|EnableNonClientDpiScaling")


def test_no_dpi_function_that_windows_7_lacks_is_imported():
    table = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", winetest.EXE], check=True,
                           capture_output=True, text=True, timeout=60).stdout
    delayed = subprocess.run([sys.executable, DELAY_IMPORTS, winetest.EXE], check=True,
                             capture_output=True, text=True, timeout=60).stdout
    names = re.findall(r"\b[A-Za-z_]\w+\b", table + delayed)
    assert [name for name in names if NEWER_DPI_FUNCTION.fullmatch(name)] == []
    # The manifest declares the awareness; no call that Windows 8.1 replaced.
    assert "SetProcessDPIAware" not in names


def test_window_shows_the_32_pixel_icon(icon, window):
    assert window_icon(32) == argb_pixels(icon[3][2][3], 32)
    assert window.close() == 0


def argb_pixels(image, size):
    """The pixels of an icon image (BITMAPINFOHEADER, BGRA rows bottom-up)
    as 0xAARRGGBB numbers, top row first."""
    rows = []
    for row in range(size):
        start = 40 + row * size * 4
        rows.append([struct.unpack_from("<I", image, start + 4 * x)[0] for x in range(size)])
    return [pixel for row in reversed(rows) for pixel in row]


def window_icon(size):
    """The icon of that size that Wine hands X for the main window (taken from
    its window class), as 0xAARRGGBB numbers, top row first."""
    env = x_environment()
    found = subprocess.run(["xdotool", "search", "--name", "^Varnel$"], capture_output=True,
                           text=True, timeout=30, env=env).stdout.split()
    if not found:
        return None
    done = subprocess.run(["xprop", "-id", found[0], "-notype", "-f", "_NET_WM_ICON", "32c",
                           "=$0+\n", "_NET_WM_ICON"], capture_output=True, text=True,
                          timeout=30, env=env)
    numbers = [int(n) for n in done.stdout.split("=", 1)[1].split(",")]
    # The property holds width, height and the pixels of each size in turn.
    while numbers:
        width, height = numbers[0], numbers[1]
        pixels = numbers[2:2 + width * height]
        if width == size and height == size:
            return pixels
        numbers = numbers[2 + width * height:]
    return None
