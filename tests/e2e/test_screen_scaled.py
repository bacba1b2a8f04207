"""The window on a 1920 x 1080 laptop screen that Windows scales by 150 %
(144 DPI, with a taskbar that leaves 1920 x 1020; the session's settings,
tests/CMakeLists.txt): the window fits, every control stands at the
design's place times the one scale, close to 1.5, and every text is drawn
in the design's fonts at that scale."""

import pytest

import window_layout_expected as expected
from expected_texts import PLACEHOLDER, READY
from window_driver import Window, status_shows, wait_for

DPI = 144
WORK_AREA = [0, 0, 1920, 1020]

STATICS = [control for control in expected.CONTROLS if control[1] == "Static"]
EDITS = [(control[0], control[2], control[6]) for control in expected.CONTROLS
         if control[1] == "Edit" and control[4]]


@pytest.fixture(scope="module")
def started(wine_server):
    """One window for the module's looks, none of which changes it, and the
    scale it must have: 144 / 96 made smaller to fit the work area with the
    frame the window has."""
    with Window() as window:
        def size_matches():
            info = window.refresh()
            frame = [info["window"][2] - info["client"][2], info["window"][3] - info["client"][3]]
            window.scale = expected.scale_of(info["dpi"], info["monitor_work_area"], frame)
            return info["client"][2:] == [
                expected.scale_pixels(expected.CLIENT_WIDTH, window.scale),
                expected.scale_pixels(expected.CLIENT_HEIGHT, window.scale)]
        assert wait_for(size_matches), f"the client area is {window.info['client']}"
        window.layout, window.controls = expected.scaled(window.scale)
        yield window


def test_the_session_reports_150_percent(started):
    info = started.refresh()
    assert (info["dpi"], info["monitor_work_area"]) == (DPI, WORK_AREA)


def test_window_fits_the_work_area(started):
    x, y, width, height = started.refresh()["window"]
    left, top, area_width, area_height = WORK_AREA
    assert left <= x and top <= y and x + width <= left + area_width and \
        y + height <= top + area_height


def test_scale_close_to_150_percent(started):
    """1.5 would need 1080 client rows and a frame: the largest scale that fits."""
    assert 1.35 < started.scale < 1.5


def test_fonts_about_one_and_a_half_times(started):
    heights = {name: font["height"] for name, font in started.layout.fonts.items()}
    for name, (_, height, _) in expected.FONTS.items():
        assert 1.3 * height <= heights[name] <= 1.5 * height, name


@pytest.mark.parametrize("index", range(len(expected.CONTROLS)),
                         ids=[control[0] for control in expected.CONTROLS])
def test_control_at_scale(started, index):
    name, kind, control_id, box, text, _, _, _ = started.controls[index]
    child = started.info["children"][index]
    assert (child["class"], child["id"], child["text"]) == (kind, control_id, text), name
    assert child["rect"] == list(box), f"{name} stands at {child['rect']}, not {list(box)}"


@pytest.mark.parametrize("name, text, font, ink", [(c[0], c[4], c[6], c[7]) for c in STATICS],
                         ids=[c[0] for c in STATICS])
def test_static_text_in_scaled_font(started, name, text, font, ink):
    control = next(c for c in started.controls if c[0] == name)
    bits = control[5]
    flags = expected.RIGHT if bits == expected.SS_RIGHT else 0
    colours = expected.COLOURS
    assert started.wrapped_mismatch(control[3], started.layout.fonts[font], flags, colours[ink],
                                    colours["white"], text) == 0, \
        f"{name} does not show {text!r} in the {font} font at the scale"


@pytest.mark.parametrize("name, control_id, font", EDITS, ids=[e[0] for e in EDITS])
def test_field_text_in_scaled_font(started, name, control_id, font):
    """The field's text in the scaled font; in the focused field the caret
    blinks over its first character, so the text is awaited between blinks."""
    colours = expected.COLOURS
    assert wait_for(lambda: started.edit_mismatch(control_id, started.layout.fonts[font],
                                                  colours["body_text"], colours["white"]) == 0), \
        name


def text_box(where, box, scale):
    """The box of a painted text at scale: a button's caption is centred in
    the button as it stands at that scale, inside its one-pixel outline."""
    button = next((b for b in expected.BUTTONS if where == f"{b[0]} button caption"), None)
    if button is None:
        return expected.scale_box(box, scale)
    x, y, width, height = expected.scale_box(button[1], scale)
    return (x + 1, y + 1, width - 2, height - 2)


@pytest.mark.parametrize("where, box, font, flags, ink, paper, text", expected.PAINTED_TEXTS,
                         ids=[t[0] for t in expected.PAINTED_TEXTS])
def test_painted_text_in_scaled_font(started, where, box, font, flags, ink, paper, text):
    colours = expected.COLOURS
    scaled_box = text_box(where, box, started.scale)
    assert started.text_mismatch(scaled_box, started.layout.fonts[font], flags, colours[ink],
                                 colours[paper], text) == 0, \
        f"{where} is not {text!r} in the {font} font at {scaled_box}"


def test_status_line_in_scaled_font(started):
    assert status_shows(started, started.layout, READY)


def test_verdict_placeholder_in_scaled_font(started):
    assert started.child_text(started.layout.boxes["verdict"]) == PLACEHOLDER
