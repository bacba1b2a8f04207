"""A report-kind tool in the real main window under Wine: Calculate fills the
result box with the report and the verdict line with its verdict in the
colour of the returned level, and Copy puts the name and the report alone on
the clipboard, driven as a person would (pointer clicks on the buttons)."""

import pytest

from window_driver import TOOL_WINDOW, clipboard, set_clipboard, wait_for

# The test window's "report" tool: the critical-values reference (kind 4)
# without inputs, so its selector reads 0 and shows the pointer line.
NAME = "危急值速查"
REPORT = ("常见检验危急值（参考，需以本院文件为准）：\r\n"
          "请查阅本院《危急值报告目录》\r\n"
          "\r\n"
          "处置要求：核实标本→15 分钟内电话报告临床→记录报告与接听人→医师 30 分钟内处理并记录。\r\n")
VERDICT = "危急值必须闭环：报告、接收、处理、记录"


def level_counts(window, layout):
    return [window.count(layout.boxes["verdict"], colour) for colour in layout.verdict_colours]


def assert_drawn_in_level(window, layout, level):
    """The verdict is drawn in the level's colour and in no other level's."""
    wait_for(lambda: level_counts(window, layout)[level] > 20)
    counts = level_counts(window, layout)
    assert counts[level] > 20, counts
    assert [n for other, n in enumerate(counts) if other != level] == [0, 0, 0], counts


def test_report_shown_with_its_verdict(open_window, layout):
    window = open_window(TOOL_WINDOW, "report")
    window.click_control(layout.ids["calculate"])
    assert wait_for(lambda: window.text(layout.ids["result"]) == REPORT), \
        window.text(layout.ids["result"])
    assert window.child_text(layout.boxes["verdict"]) == VERDICT
    assert_drawn_in_level(window, layout, 0)


def test_report_copied_without_verdict(open_window, layout):
    window = open_window(TOOL_WINDOW, "report")
    window.click_control(layout.ids["calculate"])
    assert wait_for(lambda: window.text(layout.ids["result"]) == REPORT)
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    assert wait_for(lambda: clipboard() != "旧内容")
    assert clipboard() == NAME + "\r\n" + REPORT
    assert window.close() == 0


# The drug check grades each pair; the verdict line takes the level's colour.
DRUG_CASES = [
    # drug A, drug B, verdict, level
    ("1", "2", "禁忌：不可同瓶输注，需间隔冲管", 3),
    ("10", "4", "不宜同瓶，建议分开输注", 2),  # the pair is taken without order
    ("6", "7", "建议分开输注", 1),
    ("1", "1", "未收录明确禁忌，仍需核对院内配伍表", 0),
]


@pytest.mark.parametrize("drug_a, drug_b, verdict, level", DRUG_CASES,
                         ids=[f"drugs-{a}+{b}" for a, b, *_ in DRUG_CASES])
def test_drug_pair_levels(open_window, layout, drug_a, drug_b, verdict, level):
    window = open_window(TOOL_WINDOW, "drugs")
    window.type_into(layout.field(0), drug_a)
    window.type_into(layout.field(1), drug_b)
    window.key("F5")
    assert wait_for(lambda: window.child_text(layout.boxes["verdict"]) == verdict), \
        window.child_text(layout.boxes["verdict"])
    assert_drawn_in_level(window, layout, level)
    assert window.text(layout.ids["result"]).startswith(f"待查：{drug_a} 号")


def test_drugs_window_closes_with_zero(open_window):
    assert open_window(TOOL_WINDOW, "drugs").close() == 0
