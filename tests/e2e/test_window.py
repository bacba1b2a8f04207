"""The main window of the real exe, driven as a person uses it: keys typed
into the fields, F5 and Enter, clicks on the buttons, the message boxes read
and answered, the clipboard read back, colours checked on screen. Places,
fonts and colours are the design's, typed in window_layout_expected.py."""

import os
import subprocess

import pytest

import winetest
from actions import assert_verdict, calculate
from expected_texts import (COPIED, COPY_FAILED, COPY_FAILED_HELD, COPY_FAILED_TITLE,
                            DEFAULT_COPY, DEFAULT_RESULT, MILD, MODERATE, PLACEHOLDER, READY,
                            RESET_DONE, SEVERE)
import window_layout_expected as expected
from window_driver import (Window, answer_box, clipboard, set_clipboard, status_shows,
                           wait_for, x_clipboard)


MODERATE_RESULT = ("累积损失：1750 ml\r\n前 8 小时：875 ml\r\n"
                   "前 8 小时速度：109.4 ml/h\r\n每日维持量：1600 ml\r\n")
SEVERE_RESULT = ("累积损失：960 ml\r\n前 8 小时：480 ml\r\n"
                 "前 8 小时速度：60.0 ml/h\r\n每日维持量：800 ml\r\n")
ABOUT_TEXT = ("Varnel\r\n\r\n分类：儿科\r\n"
              "参考依据：儿童脱水补液：1% 脱水≈10ml/kg，前 8 小时补半量，后 16 小时补余量\r\n\r\n"
              "本工具为临床辅助计算/记录工具，结果不能替代医师诊疗判断，\r\n"
              "具体用药与处置请结合患者实际情况及本院规范执行。\r\n\r\n"
              # "V<major>.<minor>" of the version CMake configured.
              "版本 V" + ".".join(os.environ["TELM_VERSION"].split(".")[:2]) +
              "    官网：www.telmmedsuite.example")
WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX = 0xC00000, 0x80000, 0x20000
WS_THICKFRAME, WS_MAXIMIZEBOX = 0x40000, 0x10000

CONTROL_NAMES = [control[0] for control in expected.CONTROLS]
STATICS = [control for control in expected.CONTROLS if control[1] == "Static"]


def style_matches(kind, style, bits):
    """A static's and a button's type is one value of the style's low bits;
    an edit must have every bit of bits."""
    if kind == "Static":
        return style & expected.SS_TYPE_MASK == bits
    if kind == "Button":
        return style & expected.BS_TYPE_MASK == bits
    return style & bits == bits


def inside(box, dx, dy):
    """A point dx, dy inside box's top left corner."""
    return (box[0] + dx, box[1] + dy)


def overlap(first, second):
    x1, y1, w1, h1 = first
    x2, y2, w2, h2 = second
    return x1 < x2 + w2 and x2 < x1 + w1 and y1 < y2 + h2 and y2 < y1 + h1


def calculate_defaults(window, layout):
    """F5 in the first field on the defaults, 15 kg and 5 %."""
    calculate(window, layout, expected=DEFAULT_RESULT)


# --- the window as it opens (read only, so one window serves them all) ---

@pytest.fixture(scope="class")
def started(wine_server):
    """One fresh window for the class's checks, none of which changes it;
    closed before the next test opens its own."""
    with Window() as window:
        yield window


class TestStart:
    def test_title_class_and_size(self, started):
        info = started.refresh()
        assert info["title"] == "Varnel"
        assert info["class"] == "TelmMedToolWnd"
        assert info["client"][2:] == [expected.CLIENT_WIDTH, expected.CLIENT_HEIGHT]

    def test_centred(self, started):
        info = started.refresh()
        x, y, width, height = info["window"]
        screen_width, screen_height = info["screen"]
        assert [x, y] == [(screen_width - width) // 2, (screen_height - height) // 2]

    def test_frame_style(self, started):
        style = started.refresh()["style"]
        assert style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) == \
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
        assert style & (WS_THICKFRAME | WS_MAXIMIZEBOX) == 0  # no sizing border, no maximise box

    def test_control_count(self, started):
        children = started.refresh()["children"]
        assert [(c["class"], c["text"]) for c in children] == \
            [(kind, text) for _, kind, _, _, text, _, _, _ in expected.CONTROLS]

    @pytest.mark.parametrize("index", range(len(expected.CONTROLS)), ids=CONTROL_NAMES)
    def test_control(self, started, index):
        """Each control in the order made: class, id, place, text, style and font."""
        name, kind, control_id, box, text, bits, font, _ = expected.CONTROLS[index]
        children = started.info["children"]
        assert index < len(children), f"{name} is missing"
        child = children[index]
        assert (child["class"], child["id"], child["text"]) == (kind, control_id, text), name
        assert child["rect"] == list(box), f"{name} stands at {child['rect']}, not {list(box)}"
        assert style_matches(kind, child["style"], bits), f"{name}: style {child['style']:#x}"

    def test_no_controls_overlap(self, started):
        children = started.refresh()["children"]
        shown = [(name, child["rect"]) for name, child in zip(CONTROL_NAMES, children)]
        overlapping = [(a, b) for i, (a, box_a) in enumerate(shown) for b, box_b in shown[i + 1:]
                       if overlap(box_a, box_b)]
        assert overlapping == []

    @pytest.mark.parametrize("name, box, text, bits, font, ink",
                             [(c[0], c[3], c[4], c[5], c[6], c[7]) for c in STATICS],
                             ids=[c[0] for c in STATICS])
    def test_static_text(self, started, name, box, text, bits, font, ink):
        """A static's text in its font and ink, wrapped in its box, right
        aligned with SS_RIGHT, on the white of its brush."""
        colours = expected.COLOURS
        flags = expected.RIGHT if bits == expected.SS_RIGHT else 0
        assert started.wrapped_mismatch(box, expected.font(font), flags, colours[ink],
                                        colours["white"], text) == 0, \
            f"{name} does not show {text!r} in the {font} font and {ink} at {box}"

    def test_focus_in_first_field(self, started):
        assert started.focus() == str(expected.field(0))

    @pytest.mark.parametrize("where, point, colour", expected.PAINTED,
                             ids=[p[0] for p in expected.PAINTED])
    def test_painted(self, started, where, point, colour):
        assert started.pixels(point) == [expected.COLOURS[colour]], \
            f"{where} at {point} is not {colour}"

    @pytest.mark.parametrize("where, box, font, flags, ink, paper, text", expected.PAINTED_TEXTS,
                             ids=[t[0] for t in expected.PAINTED_TEXTS])
    def test_painted_text(self, started, where, box, font, flags, ink, paper, text):
        colours = expected.COLOURS
        assert started.text_mismatch(box, expected.font(font), flags, colours[ink],
                                     colours[paper], text) == 0, \
            f"{where} is not {text!r} in the {font} font, {ink} on {paper}, at {box}"

    def test_status_line(self, started, layout):
        assert status_shows(started, layout, READY)

    def test_verdict_placeholder(self, started, layout):
        assert_verdict(started, layout, PLACEHOLDER, 0)


# --- one behaviour each, on a fresh window ---

@pytest.mark.parametrize("after_reset", [False, True], ids=["before-calculate", "after-reset"])
def test_copy_without_result(window, layout, after_reset):
    """Copy without a result says so and leaves the clipboard alone."""
    if after_reset:
        calculate_defaults(window, layout)
        window.click_control(layout.ids["reset"])
        assert wait_for(lambda: window.text(layout.ids["result"]) == "")
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    box = answer_box("提示")
    assert box["text"] == "请先点击“计算”生成结果。"
    assert box["icon"] == "information"
    assert box["owner_is_main"]
    assert clipboard() == "旧内容"


@pytest.mark.parametrize("calculated", [False, True], ids=["before-calculate", "after-calculate"])
def test_about(window, layout, calculated):
    if calculated:
        calculate_defaults(window, layout)
    window.click_control(layout.ids["about"])
    box = answer_box("关于本工具")
    assert box["text"] == ABOUT_TEXT
    assert box["icon"] == "information"
    assert box["buttons"] == 1


LEVELS = [
    # weight, percent, how Calculate is run, result, verdict, level
    ("15", "5", "button", DEFAULT_RESULT, MILD, 1),
    ("25", "7", "F5", MODERATE_RESULT, MODERATE, 2),
    ("8", "12", "Return", SEVERE_RESULT, SEVERE, 3),
]


@pytest.mark.parametrize("weight, percent, how, result, verdict, level", LEVELS,
                         ids=[f"{w}kg-{p}pct-by-{how}" for w, p, how, *_ in LEVELS])
def test_calculate_levels(window, layout, artifacts, weight, percent, how, result, verdict,
                          level):
    calculate(window, layout, [(0, weight), (1, percent)], how, expected=result)
    assert_verdict(window, layout, verdict, level)
    assert status_shows(window, layout, "计算完成  Varnel")
    assert window.focus() == "main"
    assert window.text(layout.field(1)) == percent  # the key reached no field
    # With the focus on the window no caret stands in the text.
    body, white = layout.colours["body_text"], layout.colours["white"]
    for name in ("体重 field", "脱水程度 field", "result box"):
        _, _, control_id, _, _, _, font, _ = expected.control(name)
        assert window.edit_mismatch(control_id, layout.fonts[font], body, white) == 0, \
            f"{name} does not show its text in the {font} font and body text colour"
    window.screenshot(os.path.join(artifacts, f"window_after_calculate_level_{level}.png"))


def test_copy(window, layout):
    calculate_defaults(window, layout)
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    assert wait_for(lambda: clipboard() == DEFAULT_COPY), clipboard()
    assert x_clipboard() == DEFAULT_COPY.replace("\r\n", "\n")
    assert status_shows(window, layout, COPIED)


def test_copy_while_clipboard_held(window, layout):
    """A clipboard held by another program: a warning box says the copy
    failed and that the clipboard keeps what it had, the status line says
    so too, and the clipboard keeps it indeed."""
    calculate_defaults(window, layout)
    set_clipboard("旧内容")
    holder = subprocess.Popen([winetest.WINE_RUN, os.environ["TELM_DRIVER"], "hold-clipboard"],
                              stdout=subprocess.PIPE, stdin=subprocess.PIPE)
    try:
        assert holder.stdout.readline().strip() == b"held"
        window.click_control(layout.ids["copy"])
        shown = answer_box(COPY_FAILED_TITLE)
        assert shown["text"] == COPY_FAILED_HELD
        assert shown["icon"] == "warning"
        assert shown["owner_is_main"]
        assert shown["buttons"] == 1
        assert status_shows(window, layout, COPY_FAILED)
    finally:
        holder.stdin.close()
        holder.wait(timeout=60)
    assert holder.returncode == 0
    assert clipboard() == "旧内容"
    # Once the clipboard is free, Copy works again.
    window.click_control(layout.ids["copy"])
    assert wait_for(lambda: clipboard() == DEFAULT_COPY), clipboard()
    assert status_shows(window, layout, COPIED)


TWELVE = ("累积损失：600 ml\r\n前 8 小时：300 ml\r\n"
          "前 8 小时速度：37.5 ml/h\r\n每日维持量：1100 ml\r\n")


# An empty entry and blanks alone are no weight: test_window_entries.py has
# them, refused.
@pytest.mark.parametrize("weight, result", [
    ("  12", TWELVE),  # leading blanks are skipped
    ("12kg", TWELVE),  # the input's own unit after the number
], ids=["leading-blanks", "unit-after-number"])
def test_accepted_entry(window, layout, weight, result):
    calculate(window, layout, [(0, weight), (1, "5")], expected=result)


def test_pressed_buttons(window, layout):
    colours, ids = layout.colours, layout.ids
    primary = inside(layout.boxes["calculate_button"], 10, 7)
    secondary = inside(layout.boxes["about_button"], 4, 7)
    window.press_on(ids["calculate"])
    assert wait_for(lambda: window.pixels(primary) == [colours["primary_pressed"]])
    window.release()
    window.press_on(ids["about"])
    assert wait_for(lambda: window.pixels(secondary) == [colours["secondary_pressed"]])
    window.release()
    answer_box("关于本工具")
    assert wait_for(lambda: window.pixels(primary, secondary) ==
                    [colours["primary_fill"], colours["secondary_fill"]])


def test_reset(window, layout):
    calculate_defaults(window, layout)
    window.type_into(layout.field(0), "30")
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.field(0)) == "15")
    assert window.text(layout.field(1)) == "5"
    assert window.text(layout.ids["result"]) == ""
    assert_verdict(window, layout, PLACEHOLDER, 0)
    assert status_shows(window, layout, RESET_DONE)


def test_enter_on_a_button_calculates(window, layout):
    # A click on a button leaves the focus there.
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.focus() == str(layout.ids["reset"]))
    window.key("Return", into=layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.ids["result"]) == DEFAULT_RESULT)


def test_closing_exits_with_zero(window):
    assert window.close() == 0
