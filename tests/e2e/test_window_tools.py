"""The main window showing tools other than the built-in one (through the
test program telm_tool_window.exe): rows without units, defaults to six
significant digits written as plain decimals (as entries are typed), missing subtitle and hint, a title too wide for the header, a failing
formula, a tool without inputs and a report tool with a long report."""

import pytest

from window_driver import TOOL_WINDOW, clipboard, set_clipboard, wait_for

LONG_NAME = "这是一个名称很长很长的测试工具用来检查标题栏末尾是否出现省略号而不会越界绘制"
PLAIN_RESULT = "合计：15.50 mg\r\n无法计算：5\r\n（部分结果无法计算，请检查输入是否合理）\r\n"
DEFAULT_VERDICT = "请核对输入参数后重新计算"


@pytest.fixture
def plain(open_window):
    return open_window(TOOL_WINDOW, "plain")


@pytest.fixture
def empty(open_window):
    return open_window(TOOL_WINDOW, "empty")


def test_plain_rows_without_unit_have_no_unit_control(plain, layout):
    row = layout.row
    # class, rect, text: rows without a unit have no unit control
    expected = [
        ["Static", row("row_label", 0), "剂量"],
        ["Edit", row("row_field", 0), "0.5"],
        ["Static", row("row_label", 1), "计数"],
        # 1234567 to six digits, without the exponent an entry may not have.
        ["Edit", row("row_field", 1), "1234570"],
        ["Static", row("row_label", 2), "体重"],
        ["Edit", row("row_field", 2), "15"],
        ["Static", row("row_unit", 2), "kg"],
        ["Static", layout.boxes["verdict"], "填写左侧参数，点击“计算”"],
    ]
    children = plain.refresh()["children"]
    assert [[c["class"], tuple(c["rect"]), c["text"]] for c in children[:len(expected)]] == \
        [[kind, tuple(rect), text] for kind, rect, text in expected]


def test_plain_no_hint(plain, layout):
    assert plain.child_text(layout.boxes["hint"]) == ""


def test_plain_title_cut_with_ellipsis(plain, layout):
    colours, title = layout.colours, layout.boxes["title"]
    assert plain.text_mismatch(title, layout.fonts["title"], 0, colours["white"],
                               colours["header"], LONG_NAME) == 0
    # Nothing of the title right of its box.
    x, y, width, height = title
    assert plain.count((x + width + 1, y, 40, height), colours["white"]) == 0


def test_plain_subtitle_without_subtitle(plain, layout):
    colours = layout.colours
    assert plain.text_mismatch(layout.boxes["subtitle"], layout.fonts["heading"], 0,
                               colours["subtitle"], colours["header"], "测试  ·  ") == 0


def test_plain_calculate_and_copy(plain, layout):
    plain.click_control(layout.ids["calculate"])
    assert wait_for(lambda: plain.text(layout.ids["result"]) == PLAIN_RESULT)
    assert plain.child_text(layout.boxes["verdict"]) == DEFAULT_VERDICT
    assert plain.count(layout.boxes["verdict"], layout.verdict_colours[0]) > 50
    set_clipboard("旧内容")
    plain.click_control(layout.ids["copy"])
    # The copy names the inputs the result was computed from on its second
    # line; an input without a unit shows its value alone.
    expected = (LONG_NAME + "\r\n剂量 0.5，计数 1234570，体重 15 kg\r\n" + PLAIN_RESULT +
                "—— " + DEFAULT_VERDICT)
    assert wait_for(lambda: clipboard() == expected), clipboard()
    assert plain.close() == 0


def test_no_inputs_no_field_and_no_focus(empty, layout):
    info = empty.refresh()
    assert [c for c in info["children"]
            if layout.ids["input_first"] <= c["id"] < layout.ids["result"]] == []
    assert info["focus"] == "none"


def test_no_inputs_calculate(empty, layout):
    empty.click_control(layout.ids["calculate"])
    assert wait_for(lambda: empty.text(layout.ids["result"]) == "常数：42 次\r\n")
    assert empty.child_text(layout.boxes["verdict"]) == "常数大于四十"
    assert wait_for(lambda: empty.count(layout.boxes["verdict"], layout.verdict_colours[2]) > 50)
    assert empty.focus() == "main"
    assert empty.close() == 0


def test_long_report(open_window, layout):
    window = open_window(TOOL_WINDOW, "roster")
    window.click_control(layout.ids["calculate"])
    result = wait_for(lambda: window.text(layout.ids["result"]))
    assert result.startswith("排班规则：三班轮转（白班 D / 夜班 N / 休息 R），每日每班 1 人，"
                             "按人员顺序滚动。\r\n人员：6 人；周期：31 天\r\n\r\n护士01：\r\n"
                             "  1日D 2日R 3日N "), result[:80]
    assert len(result) > 1023  # longer than the clipboard text keeps
    assert window.child_text(layout.boxes["verdict"]) == "已生成轮转排班表，可复制到排班本或表格"
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    # A report goes to the clipboard without a verdict, cut at 1023 units.
    expected = "排班表\r\n" + result[:1023]
    assert wait_for(lambda: clipboard() == expected), clipboard()
    assert window.close() == 0
