"""The window on a PC with the fonts of Windows 7: "Microsoft YaHei UI" came
with Windows 8, and Windows 7 has only "Microsoft YaHei" (微软雅黑). In this
session's prefix the test takes away the face "Microsoft YaHei UI" (its
font substitute) for the module, leaving "Microsoft YaHei"; the window must
then draw every text of the design in "Microsoft YaHei" (not in a face Wine
picks for a missing one), and each text must fit its box in that face."""

import subprocess

import pytest

import winetest
from reg_query import KEY_LINE
import window_layout_expected as expected
from window_driver import driver

SUBSTITUTES = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes"
WINDOWS_8_FACE = "Microsoft YaHei UI"
WINDOWS_7_FACE = "Microsoft YaHei"
# What tests/wine/fonts.reg maps the faces to in every test prefix.
TEST_FONT = "WenQuanYi Micro Hei"
# DrawTextW's flags as the window draws: a static's text wrapped at words
# (DT_WORDBREAK | DT_EXPANDTABS), a painted one on a single line.
DT_WORDBREAK, DT_EXPANDTABS, DT_SINGLELINE = 0x10, 0x40, 0x20
WRAPPED = DT_WORDBREAK | DT_EXPANDTABS

STATICS = [c for c in expected.CONTROLS if c[1] == "Static"]


def windows_7_font(name):
    """The font of the design named name, in the face that Windows 7 has."""
    font = expected.font(name)
    assert font["face"] in (WINDOWS_8_FACE, "Consolas")
    if font["face"] == WINDOWS_8_FACE:
        font["face"] = WINDOWS_7_FACE
    return font


def reg(*args):
    return subprocess.run([winetest.WINE_RUN, "reg", *args], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)


def windows_8_face_listed():
    """Whether the prefix still maps "Microsoft YaHei UI"; asked again while
    reg gives no answer at all."""
    for _ in range(5):
        done = reg("query", SUBSTITUTES)
        if done.returncode == 0 and KEY_LINE in done.stdout:
            return f"    {WINDOWS_8_FACE}    REG_SZ".encode() in done.stdout
    raise AssertionError(f"reg query gave no answer: {done.stdout!r} {done.stderr!r}")


@pytest.fixture(scope="module")
def windows_7_fonts(wine_server):
    """The session's prefix without "Microsoft YaHei UI" for this module;
    the mapping is put back afterwards for the other test files."""
    reg("delete", SUBSTITUTES, "/v", WINDOWS_8_FACE, "/f")
    try:
        assert not windows_8_face_listed(), "the face could not be taken away"
        yield
    finally:
        reg("add", SUBSTITUTES, "/v", WINDOWS_8_FACE, "/t", "REG_SZ", "/d", TEST_FONT, "/f")
        assert windows_8_face_listed(), "the face's mapping could not be put back"


@pytest.fixture(scope="module")
def started(windows_7_fonts, wine_server):
    """The real exe's window, started after the face was taken away."""
    from window_driver import Window
    window = Window()
    yield window
    window.kill()


def test_prefix_lacks_the_windows_8_face(started):
    """The case is real: text in "Microsoft YaHei UI" is not the window's
    title here (Wine draws a missing face in another font)."""
    font = expected.font("title")
    assert font["face"] == WINDOWS_8_FACE
    box = expected.BOXES["title"]
    colours = expected.COLOURS
    assert started.text_mismatch(box, font, 0, colours["white"], colours["header"],
                                 "Varnel") > 0


@pytest.mark.parametrize("name, box, text, bits, font, ink",
                         [(c[0], c[3], c[4], c[5], c[6], c[7]) for c in STATICS],
                         ids=[c[0] for c in STATICS])
def test_static_text_in_windows_7_face(started, name, box, text, bits, font, ink):
    colours = expected.COLOURS
    flags = expected.RIGHT if bits == expected.SS_RIGHT else 0
    assert started.wrapped_mismatch(box, windows_7_font(font), flags, colours[ink],
                                    colours["white"], text) == 0, \
        f"{name} does not show {text!r} in {WINDOWS_7_FACE} at {box}"


@pytest.mark.parametrize("where, box, font, flags, ink, paper, text", expected.PAINTED_TEXTS,
                         ids=[t[0] for t in expected.PAINTED_TEXTS])
def test_painted_text_in_windows_7_face(started, where, box, font, flags, ink, paper, text):
    colours = expected.COLOURS
    assert started.text_mismatch(box, windows_7_font(font), flags, colours[ink],
                                 colours[paper], text) == 0, \
        f"{where} is not {text!r} in {WINDOWS_7_FACE} at {box}"


def measured(width, font, flags, text):
    width_needed, height_needed = driver("measure", width, font["face"], font["height"],
                                         font["weight"], flags, text).split()
    return int(width_needed), int(height_needed)


@pytest.mark.parametrize("name, box, text, font",
                         [(c[0], c[3], c[4], c[6]) for c in STATICS]
                         + [(t[0], t[1], t[6], t[2]) for t in expected.PAINTED_TEXTS],
                         ids=[c[0] for c in STATICS] + [t[0] for t in expected.PAINTED_TEXTS])
def test_text_fits_its_box(windows_7_fonts, name, box, text, font):
    """No text is cut: wrapped within its box's width (statics) or on one
    line (painted), it needs no more than its box."""
    _, _, width, height = box
    is_static = any(c[0] == name for c in STATICS)
    flags = WRAPPED if is_static else DT_SINGLELINE
    needed_width, needed_height = measured(width, windows_7_font(font), flags, text)
    assert needed_width <= width and needed_height <= height, \
        f"{name}: {text!r} needs {needed_width}x{needed_height}, its box is {width}x{height}"
