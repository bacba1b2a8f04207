"""A result stays on screen only beside the inputs it was computed from: a
person's edit of an input field (typed, deleted, pasted or undone) withdraws
it until the next Calculate, the program's own writes do not, and Copy carries the inputs with the result. Driven as a person
does under Wine: real keys and clicks, the real clipboard read through the
Win32 reader (exact CR LF) and through X, the record file's bytes, and the
verdict line's pixels."""

import pytest

from actions import assert_verdict, calculate, file_bytes
from expected_texts import (CALCULATED as DONE, CHANGED, COPIED, COPY_REFUSED, MILD, PLACEHOLDER,
                            READY, RESET_DONE as RESET, SAVE_REFUSED, SEVERE)
from window_driver import (TOOL_WINDOW, Window, answer_box, clipboard, set_clipboard, status_shows,
                           wait_for, x_clipboard)

W, PCT = 0, 1

OLD_CLIPBOARD = "旧内容"

RESULT_15 = ("累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
             "前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n")
# 20 kg at 5 %: 20*5*10 = 1000, half of it 500, 500/8 = 62.5, 1000 + 50*(20-10).
RESULT_20 = ("累积损失：1000 ml\r\n前 8 小时：500 ml\r\n"
             "前 8 小时速度：62.5 ml/h\r\n每日维持量：1500 ml\r\n")
# 15.5 kg at 5 %: 775, 387.5 printed "%.0f" as 388, 48.4375 as 48.4, 1000 + 50*5.5.
RESULT_15_5 = ("累积损失：775 ml\r\n前 8 小时：388 ml\r\n"
               "前 8 小时速度：48.4 ml/h\r\n每日维持量：1275 ml\r\n")


def calculate_defaults(window, layout):
    """Calculate by its button on the defaults, 15 kg and 5 %."""
    calculate(window, layout, how="button", expected=RESULT_15)
    assert_verdict(window, layout, MILD, 1)


def assert_withdrawn(window, layout):
    """The window shows no result: empty box, the placeholder in the level 0
    colour, and the status line asking for a new calculation."""
    assert wait_for(lambda: window.text(layout.ids["result"]) == "")
    assert_verdict(window, layout, PLACEHOLDER, 0)
    assert status_shows(window, layout, CHANGED)


def assert_nothing_to_copy_or_save(window, layout, records):
    """Save and Copy answer as before any calculation and write nothing."""
    kept = file_bytes(records.file)
    set_clipboard(OLD_CLIPBOARD)
    window.click_control(layout.ids["save"])
    assert answer_box("提示")["text"] == SAVE_REFUSED
    assert file_bytes(records.file) == kept
    window.click_control(layout.ids["copy"])
    assert answer_box("提示")["text"] == COPY_REFUSED
    assert clipboard() == OLD_CLIPBOARD
    assert status_shows(window, layout, CHANGED)


# --- one table: each field by each kind of a person's edit withdraws the
# result; the program's own writes (start-up, Reset) do not ---

FIELDS = [("体重", W), ("脱水程度", PCT)]


def type_a_digit(window, field):
    window.key("End", "0", into=field)


def delete_a_character(window, field):
    window.key("End", "BackSpace", into=field)


def paste(window, field):
    set_clipboard("2")
    window.key("End", "ctrl+v", into=field)


def undo(window, field):
    window.key("ctrl+z", into=field)


# Kind of edit, the edit, the entry typed before Calculate (so that undo
# has a person's typing to take back).
EDITS = [
    ("typing", type_a_digit, None),
    ("deleting", delete_a_character, None),
    ("pasting", paste, None),
    ("undo", undo, "6"),
]


@pytest.fixture(scope="module")
def shared(wine_server):
    """One window for every row of the edit table: each row starts from
    Reset, so the rows need no window of their own."""
    with Window() as window:
        yield window


@pytest.mark.parametrize("field_name, index", FIELDS, ids=[f[0] for f in FIELDS])
@pytest.mark.parametrize("kind, edit, typed_before", EDITS, ids=[e[0] for e in EDITS])
def test_a_persons_edit_withdraws(shared, layout, field_name, index, kind, edit, typed_before):
    window, field = shared, layout.field(index)
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.text(field) == ("15", "5")[index])
    entries = [(index, typed_before)] if typed_before else []
    calculate(window, layout, entries, how="button")
    before = window.text(field)
    window.focus_on(field)
    edit(window, field)
    assert wait_for(lambda: window.text(field) != before), \
        f"{kind} changed nothing in {field_name}: {before!r}"
    assert wait_for(lambda: window.text(layout.ids["result"]) == ""), \
        f"{kind} in {field_name} left the result on show"
    assert_verdict(window, layout, PLACEHOLDER, 0)
    assert status_shows(window, layout, CHANGED), f"{kind} in {field_name}: no request to recalculate"


def test_start_up_is_no_edit(window, layout):
    """The program's own writes of the defaults at start-up."""
    assert [window.text(layout.field(i)) for i in (W, PCT)] == ["15", "5"]
    assert status_shows(window, layout, READY)
    assert window.text(layout.ids["result"]) == ""
    assert_verdict(window, layout, PLACEHOLDER, 0)


def test_reset_is_no_edit_of_a_result(shared, layout):
    """Reset writes the defaults into the fields itself: it takes the result
    away as Reset, not as an edit that asks for a new calculation."""
    window = shared
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.field(PCT)) == "5")
    calculate(window, layout, how="button", expected=RESULT_15)
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.ids["result"]) == "")
    assert [window.text(layout.field(i)) for i in (W, PCT)] == ["15", "5"]
    assert status_shows(window, layout, RESET), "Reset showed another status"
    assert_verdict(window, layout, PLACEHOLDER, 0)


def test_typed_entry_withdraws_the_result(window, layout, records):
    calculate_defaults(window, layout)
    window.click_control(layout.ids["save"])
    answer_box("已保存")
    assert file_bytes(records.file) != b""
    window.type_into(layout.field(W), "20")
    assert_withdrawn(window, layout)
    assert_nothing_to_copy_or_save(window, layout, records)
    # F5 in the field calculates the entries on show.
    window.focus_on(layout.field(W))
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]) == RESULT_20), \
        window.text(layout.ids["result"])
    assert_verdict(window, layout, MILD, 1)
    assert status_shows(window, layout, DONE)


def test_pasted_entry_withdraws_the_result(window, layout, records):
    calculate_defaults(window, layout)
    set_clipboard(".5")
    window.focus_on(layout.field(W))
    window.key("End", "ctrl+v")
    assert wait_for(lambda: window.text(layout.field(W)) == "15.5")
    assert_withdrawn(window, layout)
    assert_nothing_to_copy_or_save(window, layout, records)
    window.focus_on(layout.field(PCT))
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]) == RESULT_15_5), \
        window.text(layout.ids["result"])


def test_edits_without_a_result_leave_the_ready_status(window, layout):
    # The program's own writes at start-up are no edit, and neither is a
    # person's edit while there is no result to withdraw.
    assert status_shows(window, layout, READY)
    window.type_into(layout.field(PCT), "6")
    assert status_shows(window, layout, READY)
    assert_verdict(window, layout, PLACEHOLDER, 0)


def test_reset_is_no_edit(window, layout):
    calculate_defaults(window, layout)
    window.type_into(layout.field(W), "20")
    assert_withdrawn(window, layout)
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.field(W)) == "15")
    assert status_shows(window, layout, RESET)
    # After Reset an edit has no result to withdraw.
    window.type_into(layout.field(PCT), "6")
    assert status_shows(window, layout, RESET)
    assert_verdict(window, layout, PLACEHOLDER, 0)


def test_reset_after_a_result_shows_its_own_status(window, layout):
    calculate_defaults(window, layout)
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.ids["result"]) == "")
    assert status_shows(window, layout, RESET)
    assert_verdict(window, layout, PLACEHOLDER, 0)


# Weight, percent, the whole clipboard text. Values worked out from the
# formulas: deficit w*pct*10, half of it in the first 8 hours, that over 8,
# maintenance 100 ml/kg up to 10 kg, 1000 + 50/kg up to 20, 1500 + 20/kg above.
COPIES = [
    pytest.param("15", "5",
                 "Varnel\r\n体重 15 kg，脱水程度 5 %\r\n累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
                 "前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n—— 轻度脱水，可口服补液盐观察",
                 id="15kg-5pct"),
    pytest.param("8", "12",
                 "Varnel\r\n体重 8 kg，脱水程度 12 %\r\n累积损失：960 ml\r\n前 8 小时：480 ml\r\n"
                 "前 8 小时速度：60.0 ml/h\r\n每日维持量：800 ml\r\n—— " + SEVERE,
                 id="8kg-12pct"),
    # 512.5 ml is a tie printed to the even 512; 64.0625 ml/h prints 64.1.
    pytest.param("20.5", "5",
                 "Varnel\r\n体重 20.5 kg，脱水程度 5 %\r\n累积损失：1025 ml\r\n前 8 小时：512 ml\r\n"
                 "前 8 小时速度：64.1 ml/h\r\n每日维持量：1510 ml\r\n—— " + MILD,
                 id="20.5kg-5pct"),
]


@pytest.mark.parametrize("weight, percent, expected", COPIES)
def test_copy_carries_the_inputs(window, layout, weight, percent, expected):
    window.type_into(layout.field(W), weight)
    window.type_into(layout.field(PCT), percent)
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]) != "")
    set_clipboard(OLD_CLIPBOARD)
    window.click_control(layout.ids["copy"])
    assert wait_for(lambda: clipboard() == expected), clipboard()
    assert x_clipboard() == expected.replace("\r\n", "\n")
    assert status_shows(window, layout, COPIED)


# The test window's "plain" tool: 剂量 without a unit (null), 计数 with an
# empty unit, 体重 in kg; its one output sums 剂量 and 体重.
PLAIN_NAME = "这是一个名称很长很长的测试工具用来检查标题栏末尾是否出现省略号而不会越界绘制"


def test_copy_of_inputs_without_unit(open_window, layout):
    window = open_window(TOOL_WINDOW, "plain")
    window.type_into(layout.field(0), "2")
    window.type_into(layout.field(1), "7")
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]).startswith("合计：17.00 mg\r\n"))
    set_clipboard(OLD_CLIPBOARD)
    window.click_control(layout.ids["copy"])
    expected = (PLAIN_NAME + "\r\n剂量 2，计数 7，体重 15 kg\r\n合计：17.00 mg\r\n无法计算：5\r\n"
                "（部分结果无法计算，请检查输入是否合理）\r\n—— 请核对输入参数后重新计算")
    assert wait_for(lambda: clipboard() == expected), clipboard()


def test_copy_of_a_report_has_no_inputs_line(open_window, layout):
    # The drug check (a report kind) with inputs 1 and 2: its copy is the
    # name and the report on show, as before.
    window = open_window(TOOL_WINDOW, "drugs")
    window.type_into(layout.field(0), "1")
    window.type_into(layout.field(1), "2")
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]).startswith("待查：1 号"))
    report = window.text(layout.ids["result"])
    set_clipboard(OLD_CLIPBOARD)
    window.click_control(layout.ids["copy"])
    assert wait_for(lambda: clipboard() == "配伍速查\r\n" + report), clipboard()
