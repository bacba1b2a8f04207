"""The main window of the real exe, driven as a person uses it: keys typed
into the fields, F5 and Enter, clicks on the buttons, the message boxes read
and answered, the clipboard read back, colours checked on screen. Places,
fonts and colours come from the layout the program is built with."""

import os
import subprocess

import pytest

import winetest
from actions import assert_verdict, calculate
from expected_texts import MILD, MODERATE, PLACEHOLDER, READY, SEVERE
from window_driver import (RIGHT, Window, answer_box, clipboard, set_clipboard, status_shows,
                           wait_for, x_clipboard)


DEFAULT_RESULT = ("累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
                  "前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n")
MODERATE_RESULT = ("累积损失：1750 ml\r\n前 8 小时：875 ml\r\n"
                   "前 8 小时速度：109.4 ml/h\r\n每日维持量：1600 ml\r\n")
SEVERE_RESULT = ("累积损失：960 ml\r\n前 8 小时：480 ml\r\n"
                 "前 8 小时速度：60.0 ml/h\r\n每日维持量：800 ml\r\n")
# The copy names the inputs the result was computed from on its second line,
# so that a pasted result can be checked against them.
DEFAULT_CLIPBOARD = "Varnel\r\n体重 15 kg，脱水程度 5 %\r\n" + DEFAULT_RESULT + "—— " + MILD
ABOUT_TEXT = ("Varnel\r\n\r\n分类：儿科\r\n"
              "参考依据：儿童脱水补液：1% 脱水≈10ml/kg，前 8 小时补半量，后 16 小时补余量\r\n\r\n"
              "本工具为临床辅助计算/记录工具，结果不能替代医师诊疗判断，\r\n"
              "具体用药与处置请结合患者实际情况及本院规范执行。\r\n\r\n"
              # "V<major>.<minor>" of the version CMake configured.
              "版本 V" + ".".join(os.environ["TELM_VERSION"].split(".")[:2]) +
              "    官网：www.telmmedsuite.example")
HINT = "先扩容后补累积；监测尿量、心率、毛细血管充盈时间。"
REFERENCE = "参考依据：儿童脱水补液：1% 脱水≈10ml/kg，前 8 小时补半量，后 16 小时补余量"

WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX = 0xC00000, 0x80000, 0x20000
WS_THICKFRAME, WS_MAXIMIZEBOX, WS_VSCROLL = 0x40000, 0x10000, 0x200000
SS_RIGHT, ES_MULTILINE, ES_AUTOVSCROLL, ES_AUTOHSCROLL = 0x2, 0x4, 0x40, 0x80
ES_READONLY, BS_OWNERDRAW = 0x800, 0xB


def expected_controls(layout):
    """The controls in creation order: id, class, rect, text, style bits
    that must be set."""
    row, boxes, ids = layout.row, layout.boxes, layout.ids
    return [
        (0, "Static", row("row_label", 0), "体重", SS_RIGHT),
        (layout.field(0), "Edit", row("row_field", 0), "15", ES_AUTOHSCROLL),
        (0, "Static", row("row_unit", 0), "kg", 0),
        (0, "Static", row("row_label", 1), "脱水程度", SS_RIGHT),
        (layout.field(1), "Edit", row("row_field", 1), "5", ES_AUTOHSCROLL),
        (0, "Static", row("row_unit", 1), "%", 0),
        (0, "Static", boxes["verdict"], PLACEHOLDER, 0),
        (ids["result"], "Edit", boxes["result"], "",
         WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY),
        (0, "Static", boxes["hint"], HINT, 0),
        (0, "Static", boxes["reference"], REFERENCE, 0),
        (ids["calculate"], "Button", boxes["calculate_button"], "计算 (F5)", BS_OWNERDRAW),
        (ids["save"], "Button", boxes["save_button"], "保存记录", BS_OWNERDRAW),
        (ids["copy"], "Button", boxes["copy_button"], "复制结果", BS_OWNERDRAW),
        (ids["reset"], "Button", boxes["reset_button"], "清空重填", BS_OWNERDRAW),
        (ids["about"], "Button", boxes["about_button"], "关于", BS_OWNERDRAW),
    ]


def right(box):
    return box[0] + box[2]


def bottom(box):
    return box[1] + box[3]


def inside(box, dx, dy):
    """A point dx, dy inside box's top left corner."""
    return (box[0] + dx, box[1] + dy)


# Points of the painting, each found from the layout, and the colour there.
PAINTED = [
    ("background between header and panels",
     lambda b: (b["input_panel"][0] // 2, (bottom(b["header_band"]) + b["input_panel"][1]) // 2),
     "background"),
    ("header band", lambda b: ((right(b["subtitle"]) + right(b["header_band"])) // 2,
                               (bottom(b["web_address"]) + bottom(b["header_band"])) // 2),
     "header"),
    ("header band at the right edge",
     lambda b: (right(b["header_band"]) - 1, bottom(b["header_band"]) - 1), "header"),
    ("accent stripe", lambda b: inside(b["accent_stripe"], b["accent_stripe"][2] // 2,
                                       b["accent_stripe"][3] // 2), "accent"),
    ("left panel", lambda b: (b["input_panel"][0] + b["input_panel"][2] // 2,
                              bottom(b["input_panel"]) - 20), "white"),
    ("left panel outline", lambda b: inside(b["input_panel"], 0, b["input_panel"][3] // 2),
     "panel_outline"),
    ("right panel", lambda b: ((right(b["result"]) + right(b["result_panel"])) // 2,
                               b["result_panel"][1] + b["result_panel"][3] // 2), "white"),
    ("right panel outline",
     lambda b: (right(b["result_panel"]) - 1, b["result_panel"][1] + b["result_panel"][3] // 2),
     "panel_outline"),
    ("rule under the left heading",
     lambda b: inside(b["input_heading_rule"], b["input_heading_rule"][2] // 2, 0),
     "heading_rule"),
    ("rule under the right heading",
     lambda b: inside(b["result_heading_rule"], b["result_heading_rule"][2] // 2, 0),
     "heading_rule"),
    ("bottom bar", lambda b: ((right(b["about_button"]) + right(b["bottom_bar"])) // 2,
                              b["bottom_bar"][1] + 20), "bottom_bar"),
    ("bottom bar at the right edge",
     lambda b: (right(b["bottom_bar"]) - 1, bottom(b["bottom_bar"]) - 1), "bottom_bar"),
    ("primary button", lambda b: inside(b["calculate_button"], 10, 7), "primary_fill"),
    ("primary button outline", lambda b: inside(b["calculate_button"], 0, 0), "primary_outline"),
    ("secondary button", lambda b: inside(b["save_button"], 6, 7), "secondary_fill"),
    ("secondary button outline", lambda b: inside(b["save_button"], 0, 0), "secondary_outline"),
]

# Painted texts: box, font, extra flags, ink, paper, text.
PAINTED_TEXTS = [
    ("title", "title", "title", 0, "white", "header", "Varnel"),
    ("subtitle", "subtitle", "heading", 0, "subtitle", "header",
     "儿科  ·  累积损失、维持量与首批补液"),
    ("web address", "web_address", "small", RIGHT, "web_address", "header",
     "www.telmmedsuite.example"),
    ("left heading", "input_heading", "heading", 0, "header", "white", "输入参数"),
    ("right heading", "result_heading", "heading", 0, "header", "white", "计算结果"),
]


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
    def test_title_class_and_size(self, started, layout):
        info = started.refresh()
        assert info["title"] == "Varnel"
        assert info["class"] == "TelmMedToolWnd"
        assert info["client"][2:] == list(layout.boxes["client"][2:])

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

    def test_controls(self, started, layout):
        children = started.refresh()["children"]
        expected = expected_controls(layout)
        assert len(children) == len(expected)
        for child, (control_id, kind, rect, text, bits) in zip(children, expected):
            assert (child["id"], child["class"], child["rect"], child["text"]) == \
                (control_id, kind, list(rect), text)
            assert child["style"] & bits == bits, text

    def test_focus_in_first_field(self, started, layout):
        assert started.focus() == str(layout.field(0))

    @pytest.mark.parametrize("where, point, colour", PAINTED, ids=[p[0] for p in PAINTED])
    def test_painted(self, started, layout, where, point, colour):
        assert started.pixels(point(layout.boxes)) == [layout.colours[colour]]

    @pytest.mark.parametrize("where, box, font, flags, ink, paper, text", PAINTED_TEXTS,
                             ids=[t[0] for t in PAINTED_TEXTS])
    def test_painted_text(self, started, layout, where, box, font, flags, ink, paper, text):
        colours = layout.colours
        assert started.text_mismatch(layout.boxes[box], layout.fonts[font], flags, colours[ink],
                                     colours[paper], text) == 0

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
    window.screenshot(os.path.join(artifacts, f"window_after_calculate_level_{level}.png"))


def test_copy(window, layout):
    calculate_defaults(window, layout)
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    assert wait_for(lambda: clipboard() == DEFAULT_CLIPBOARD), clipboard()
    assert x_clipboard() == DEFAULT_CLIPBOARD.replace("\r\n", "\n")
    assert status_shows(window, layout, "结果已复制到剪贴板")


def test_copy_while_clipboard_held(window, layout):
    """A clipboard held by another program: the status says the copy failed
    and the clipboard keeps what it had."""
    calculate_defaults(window, layout)
    set_clipboard("旧内容")
    holder = subprocess.Popen([winetest.WINE_RUN, os.environ["TELM_DRIVER"], "hold-clipboard",
                               "2500"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
    try:
        assert holder.stdout.readline().strip() == b"held"
        window.click_control(layout.ids["copy"])
        assert status_shows(window, layout, "复制失败，请重试")
    finally:
        holder.wait(timeout=60)
    assert clipboard() == "旧内容"


TWELVE = ("累积损失：600 ml\r\n前 8 小时：300 ml\r\n"
          "前 8 小时速度：37.5 ml/h\r\n每日维持量：1100 ml\r\n")


# An empty entry and blanks alone read 0, which lies outside the weight's
# plausible range: test_window_plausible.py has them, with the question.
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
    assert status_shows(window, layout, "已恢复默认值")


def test_enter_on_a_button_calculates(window, layout):
    # A click on a button leaves the focus there.
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.focus() == str(layout.ids["reset"]))
    window.key("Return", into=layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.ids["result"]) == DEFAULT_RESULT)


def test_closing_exits_with_zero(window):
    assert window.close() == 0
