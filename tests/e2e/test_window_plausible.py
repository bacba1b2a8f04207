"""Entries a clinician can trust, typed into the real window under Wine as a
person types them: after the number only the input's own unit; a refusal
that names its cause; and one question, "no" by default, before a value
outside the range a clinician expects is used. Ordinary entries inside the
ranges are calculated as before, without a question."""

import csv
import io

import pytest

from expected_texts import (CALCULATED, CONFIRMED, CONFIRMED_150_KG, DEFAULT_COPY, DEFAULT_RESULT, MILD, MODERATE,
                            NOTE_150_KG, NOTHING_AFTER, PLACEHOLDER, QUESTION, QUESTION_150_KG,
                            READY, SEVERE, DEGREE_RANGE, WEIGHT_RANGE, fluid_result)
from window_driver import (TOOL_WINDOW, answer_box, box, clipboard, no_box, point,
                           set_clipboard, status_shows, wait_for, xdotool)

# The first and second input fields of the built-in tool.
W, PCT = 0, 1

ASK = "仍按这些数值计算吗？"
REFUSAL = "输入有误"
SAVED = "本次结果已追加保存到本地记录（CSV，可用 Excel 打开）。"




fluid = fluid_result
TWELVE_KG = fluid("600", "300", "37.5", "1100")
HUNDRED_FIFTY_KG = fluid("7500", "3750", "468.8", "4100")



def enter(window, layout, weight, percent):
    """Types both entries and presses F5 in the second field."""
    window.type_into(layout.field(W), weight)
    window.type_into(layout.field(PCT), percent)
    window.key("F5")


def key_into_box(shown, key):
    """Presses a key in the open box, with the pointer on the box's upper
    part (away from its buttons), where X gives it the keyboard."""
    x, y, width, height = shown["rect"]
    point(x + width // 2, y + height // 4)
    xdotool("key", key)


def answer_by_key(key):
    """Answers the question with a key; returns what the box showed."""
    shown = box(QUESTION)
    assert shown is not None, "no question"
    key_into_box(shown, key)
    assert wait_for(lambda: no_box(QUESTION)), "the question stayed open"
    return shown


def assert_nothing_calculated(window, layout):
    """A fresh window's result area and status line, unchanged."""
    assert window.text(layout.ids["result"]) == ""
    assert window.child_text(layout.boxes["verdict"]) == PLACEHOLDER
    assert status_shows(window, layout, READY)
    # Copy finds no result to copy.
    window.click_control(layout.ids["copy"])
    assert answer_box("提示")["text"] == "请先点击“计算”生成结果。"


def saved_row(window, layout, records):
    """Saves the shown result; returns the row it appended to the record
    file, without its time stamp (the file's header is not a row)."""
    window.click_control(layout.ids["save"])
    assert answer_box("已保存")["text"] == SAVED
    with open(records.file, "rb") as f:
        rows = list(csv.reader(io.StringIO(f.read().decode("utf-8-sig"), newline="")))
    assert rows[0] == ["时间", "工具", "体重", "脱水程度", "结果"]
    assert len(rows) == 2
    return rows[1][1:]


# --- the question: its exact text, and "no" by Enter ---

def question(lines):
    """The question's text: a line per value outside its range, then the ask."""
    return "\r\n".join(lines) + "\r\n\r\n" + ASK


# Weight and degree typed, the question's text, the field that gets the focus.
QUESTIONS = [
    pytest.param("150", "5", QUESTION_150_KG, W, id="150 kg"),
    pytest.param("15", "20", question([f"脱水程度 20 % 不在常见范围 {DEGREE_RANGE} 内。"]), PCT, id="20 %"),
    pytest.param("150", "20", question([f"体重 150 kg 不在常见范围 {WEIGHT_RANGE} 内。",
                                        f"脱水程度 20 % 不在常见范围 {DEGREE_RANGE} 内。"]), W, id="both out"),
    # An empty degree reads 0 %, possible (no dehydration) but unusual; an
    # empty, zero or negative weight is no weight at all and is refused
    # (test_window_entries.py).
    pytest.param("15", "", question([f"脱水程度 0 % 不在常见范围 {DEGREE_RANGE} 内。"]), PCT,
                 id="empty degree"),
    pytest.param("15", "0", question([f"脱水程度 0 % 不在常见范围 {DEGREE_RANGE} 内。"]), PCT,
                 id="zero degree"),
    pytest.param("2.9", "5", question([f"体重 2.9 kg 不在常见范围 {WEIGHT_RANGE} 内。"]), W,
                 id="2.9 kg"),
    pytest.param("15", "16", question([f"脱水程度 16 % 不在常见范围 {DEGREE_RANGE} 内。"]), PCT,
                 id="16 %"),
    pytest.param("2.9", "0.9", question([f"体重 2.9 kg 不在常见范围 {WEIGHT_RANGE} 内。",
                                         f"脱水程度 0.9 % 不在常见范围 {DEGREE_RANGE} 内。"]), W,
                 id="just below both"),
    pytest.param("80.1", "15.1", question([f"体重 80.1 kg 不在常见范围 {WEIGHT_RANGE} 内。",
                                           f"脱水程度 15.1 % 不在常见范围 {DEGREE_RANGE} 内。"]), W,
                 id="just above both"),
    # Values as typed, never cut to six digits: no line names a value inside
    # the range it states.
    pytest.param("80.00001", "5", question([f"体重 80.00001 kg 不在常见范围 {WEIGHT_RANGE} 内。"]), W,
                 id="80.00001"),
    pytest.param("2.9999999", "5", question([f"体重 2.9999999 kg 不在常见范围 {WEIGHT_RANGE} 内。"]), W,
                 id="2.9999999"),
    pytest.param("15", "15.00001", question([f"脱水程度 15.00001 % 不在常见范围 {DEGREE_RANGE} 内。"]), PCT,
                 id="15.00001 %"),
    pytest.param("1234567", "5", question([f"体重 1234567 kg 不在常见范围 {WEIGHT_RANGE} 内。"]), W,
                 id="1234567"),
    pytest.param("0.0000001", "5", question([f"体重 0.0000001 kg 不在常见范围 {WEIGHT_RANGE} 内。"]), W,
                 id="0.0000001"),
]


@pytest.mark.parametrize("weight, percent, text, first", QUESTIONS)
def test_question_and_enter_answers_no(window, layout, weight, percent, text, first):
    enter(window, layout, weight, percent)
    shown = answer_by_key("Return")
    assert shown["text"] == text
    assert shown["icon"] == "warning"
    assert shown["owner_is_main"]
    assert shown["buttons"] == 2
    assert shown["default"] == "no"
    # The first such field has the focus, its whole text selected.
    field = layout.field(first)
    assert wait_for(lambda: window.focus() == str(field))
    assert window.selection(field) == (0, len(window.text(field)))
    assert_nothing_calculated(window, layout)
    assert no_box(QUESTION), "asked more than once"


def test_no_then_typing_replaces_the_selected_value(window, layout):
    enter(window, layout, "150", "5")
    answer_by_key("Return")
    field = layout.field(W)
    assert wait_for(lambda: window.focus() == str(field))
    assert window.selection(field) == (0, 3)
    # Typed without a click, which would move the caret: the pointer only
    # moves onto the window so that X gives it the keys.
    point(*window.to_screen(*layout.boxes["hint"][:2]))
    xdotool("type", "--delay", 20, "15")
    assert wait_for(lambda: window.text(field) == "15"), window.text(field)
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]) == DEFAULT_RESULT)
    assert status_shows(window, layout, CALCULATED)
    assert no_box(QUESTION)


# --- "yes": calculated as before, said so in the status line, saved as before ---

def answer_yes_by_click():
    answer_box(QUESTION, button="yes")


def answer_yes_by_key():
    answer_by_key("y")


@pytest.mark.parametrize("answer", [answer_yes_by_click, answer_yes_by_key],
                         ids=["click", "Y key"])
def test_yes_calculates_and_says_so(window, layout, records, answer):
    enter(window, layout, "150", "5")
    answer()
    assert wait_for(lambda: window.text(layout.ids["result"]) == CONFIRMED_150_KG), \
        window.text(layout.ids["result"])
    assert window.child_text(layout.boxes["verdict"]) == MILD
    assert status_shows(window, layout, CONFIRMED)
    assert window.focus() == "main"
    # Asked again for the same entries; "no" leaves the confirmed result.
    window.focus_on(layout.field(W))
    window.key("F5")
    answer_by_key("Return")
    assert wait_for(lambda: window.focus() == str(layout.field(W)))
    assert window.text(layout.ids["result"]) == CONFIRMED_150_KG
    assert window.child_text(layout.boxes["verdict"]) == MILD
    assert status_shows(window, layout, CONFIRMED)
    # Saved as any result is, with its note.
    assert saved_row(window, layout, records) == \
        ["Varnel", "体重=150", "脱水程度=5", CONFIRMED_150_KG]


# --- the note: a confirmed override travels with its result ---

def copied(window, layout):
    """Clicks Copy; returns the clipboard text it put there."""
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    assert wait_for(lambda: clipboard() != "旧内容"), "nothing copied"
    return clipboard()


# Weight and degree typed, the result's own lines, the notes after them, the
# verdict, the inputs line of the copy (values as read) and the weight as the
# record writes it (as read).
OVERRIDES = [
    pytest.param("150", "5", HUNDRED_FIFTY_KG, [NOTE_150_KG], MILD, "体重 150 kg，脱水程度 5 %",
                 "150", id="150 kg"),
    pytest.param("150", "20", fluid("30000", "15000", "1875.0", "4100"),
                 [NOTE_150_KG, f"注意：脱水程度 20 % 超出常见范围 {DEGREE_RANGE}，已确认后计算。\r\n"],
                 SEVERE, "体重 150 kg，脱水程度 20 %", "150", id="both out"),
    # 80.00001 kg gives the results of 80 kg at these formats.
    pytest.param("80.00001", "5", fluid("4000", "2000", "250.0", "2700"),
                 [f"注意：体重 80.00001 kg 超出常见范围 {WEIGHT_RANGE}，已确认后计算。\r\n"], MILD,
                 "体重 80.00001 kg，脱水程度 5 %", "80.00001", id="80.00001 kg"),
]


@pytest.mark.parametrize("weight, percent, result, notes, verdict, inputs, recorded", OVERRIDES)
def test_confirmed_values_are_noted_in_box_copy_and_record(window, layout, records, weight,
                                                           percent, result, notes, verdict,
                                                           inputs, recorded):
    enter(window, layout, weight, percent)
    answer_yes_by_click()
    noted = result + "".join(notes)
    assert wait_for(lambda: window.text(layout.ids["result"]) == noted), \
        window.text(layout.ids["result"])
    assert window.child_text(layout.boxes["verdict"]) == verdict
    assert status_shows(window, layout, CONFIRMED)
    assert copied(window, layout) == f"Varnel\r\n{inputs}\r\n{noted}—— {verdict}"
    assert saved_row(window, layout, records) == \
        ["Varnel", f"体重={recorded}", f"脱水程度={percent}", noted]


def test_no_note_after_a_calculation_inside_the_ranges(window, layout, records):
    enter(window, layout, "150", "5")
    answer_yes_by_click()
    assert wait_for(lambda: window.text(layout.ids["result"]) == CONFIRMED_150_KG)
    # The weight mended: the new result has no note, nor has its copy or row.
    window.type_into(layout.field(W), "15")
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]) == DEFAULT_RESULT), \
        window.text(layout.ids["result"])
    assert no_box(QUESTION)
    assert status_shows(window, layout, CALCULATED)
    assert copied(window, layout) == DEFAULT_COPY
    assert saved_row(window, layout, records) == \
        ["Varnel", "体重=15", "脱水程度=5", DEFAULT_RESULT]


# The test window's "ranged" tool: 剂量 1–10 mg, 速度 at least 2 ml/h, 间隔
# (no unit) at most 8; its second output cannot be computed.
RANGED_SUM = "合计：30.0 mg\r\n无法计算：5\r\n（部分结果无法计算，请检查输入是否合理）\r\n"


def test_one_bound_and_the_note_after_the_partial_failure(open_window, layout):
    run = open_window(TOOL_WINDOW, "ranged")
    run.type_into(layout.field(0), "20")
    run.type_into(layout.field(1), "1")
    run.type_into(layout.field(2), "9")
    run.key("F5")
    shown = answer_box(QUESTION, button="yes")
    assert shown["text"] == ("剂量 20 mg 不在常见范围 1～10 mg 内。\r\n"
                             "速度 1 ml/h 低于常见下限 2 ml/h。\r\n"
                             "间隔 9 高于常见上限 8。\r\n\r\n" + ASK)
    # The notes come after the result's own lines and its partial-failure line.
    expected = (RANGED_SUM + "注意：剂量 20 mg 超出常见范围 1～10 mg，已确认后计算。\r\n"
                "注意：速度 1 ml/h 低于常见下限 2 ml/h，已确认后计算。\r\n"
                "注意：间隔 9 高于常见上限 8，已确认后计算。\r\n")
    assert wait_for(lambda: run.text(layout.ids["result"]) == expected), \
        run.text(layout.ids["result"])


# --- the focus after "no", however it came ---

def test_return_typed_with_f5_leaves_the_focus_on_the_field(window, layout):
    """F5 and Return in one burst, in the second field: the Return answers
    the question "no" before it can be read. The first value outside its
    range gets the focus with its text selected, and digits typed next,
    without a click, land there."""
    window.type_into(layout.field(W), "150")
    window.type_into(layout.field(PCT), "5")
    xdotool("key", "--delay", 0, "F5", "Return")
    field = layout.field(W)
    assert wait_for(lambda: no_box(QUESTION)), "the question stayed open"
    assert wait_for(lambda: window.focus() == str(field)), window.focus()
    assert no_box(QUESTION), "the focus came back while the question was open"
    assert window.selection(field) == (0, 3)
    assert window.text(layout.ids["result"]) == ""
    assert status_shows(window, layout, READY)
    point(*window.to_screen(*layout.boxes["hint"][:2]))
    xdotool("type", "--delay", 20, "15")
    assert wait_for(lambda: window.text(field) == "15"), window.text(field)
    assert window.text(layout.field(PCT)) == "5", "a key reached the other field"


def test_return_on_the_box_after_a_text_set_by_the_program(window, layout):
    """The weight's text set as a program sets it, not typed; Return on the
    question answers "no" and the focus ends on that field."""
    field = layout.field(W)
    window.driver("set", field, "150")
    assert wait_for(lambda: window.text(field) == "150")
    window.focus_on(layout.field(PCT))
    window.key("F5", into=layout.field(PCT))
    answer_by_key("Return")
    assert wait_for(lambda: window.focus() == str(field)), window.focus()
    assert window.selection(field) == (0, 3)
    point(*window.to_screen(*layout.boxes["hint"][:2]))
    xdotool("type", "--delay", 20, "15")
    assert wait_for(lambda: window.text(field) == "15"), window.text(field)


def test_activation_gives_the_focus_back_to_the_field(window, open_window, layout):
    """After "no" the person works in another program for a while; a click
    back into the window, where no control is, gives the field to mend the
    focus again, its text selected."""
    field = layout.field(W)
    enter(window, layout, "150", "5")
    answer_by_key("Return")
    assert wait_for(lambda: window.focus() == str(field))
    other = open_window(TOOL_WINDOW, "plain")
    other.focus_on(layout.field(0))
    assert window.focus() == "none", "the window kept the focus beside another one"
    assert other.close() == 0
    window.click(*layout.boxes["hint"][:2])
    assert wait_for(lambda: window.focus() == str(field)), window.focus()
    assert window.selection(field) == (0, 3)


# --- inside the ranges: no question, results as before ---

INSIDE = [
    # weight, degree, result, verdict
    ("15", "5", DEFAULT_RESULT, MILD),
    ("8", "12", fluid("960", "480", "60.0", "800"), SEVERE),
    ("25", "7", fluid("1750", "875", "109.4", "1600"), MODERATE),
    ("10", "5", fluid("500", "250", "31.2", "1000"), MILD),
    ("20", "5", fluid("1000", "500", "62.5", "1500"), MILD),
    ("20.5", "5", fluid("1025", "512", "64.1", "1510"), MILD),
    ("15", "6", fluid("900", "450", "56.2", "1250"), MODERATE),
    ("15", "10", fluid("1500", "750", "93.8", "1250"), SEVERE),
    ("15", "5.99", fluid("899", "449", "56.2", "1250"), MILD),
    # The bounds themselves.
    ("3", "5", fluid("150", "75", "9.4", "300"), MILD),
    ("80", "5", fluid("4000", "2000", "250.0", "2700"), MILD),
    ("15", "1", fluid("150", "75", "9.4", "1250"), MILD),
    ("15", "15", fluid("2250", "1125", "140.6", "1250"), SEVERE),
]


@pytest.mark.parametrize("weight, percent, result, verdict", INSIDE,
                         ids=[f"{w}kg-{p}pct" for w, p, *_ in INSIDE])
def test_inside_the_ranges_no_question(window, layout, weight, percent, result, verdict):
    enter(window, layout, weight, percent)
    # A question would keep the result from coming.
    assert wait_for(lambda: window.text(layout.ids["result"]) == result), \
        window.text(layout.ids["result"])
    assert window.child_text(layout.boxes["verdict"]) == verdict
    assert status_shows(window, layout, CALCULATED)
    assert no_box(QUESTION)


def test_defaults_no_question(window, layout):
    window.focus_on(layout.field(W))
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]) == DEFAULT_RESULT)
    assert status_shows(window, layout, CALCULATED)
    assert no_box(QUESTION)


def test_tool_without_ranges_never_asks(open_window, layout):
    run = open_window(TOOL_WINDOW, "unbounded")
    for weight, percent, result in [
        ("150", "20", fluid("30000", "15000", "1875.0", "4100")),
        ("", "5", fluid("0", "0", "0.0", "0")),
        ("-15", "5", fluid("-750", "-375", "-46.9", "-1500")),
    ]:
        enter(run, layout, weight, percent)
        assert wait_for(lambda: run.text(layout.ids["result"]) == result), \
            run.text(layout.ids["result"])
        assert no_box(QUESTION)
        assert status_shows(run, layout, "计算完成  无范围补液")


# --- the unit rule: read, or refused with the cause ---
# (The refused entries of the built-in tool are in the one table of
# test_window_entries.py.)

def test_unitless_input_takes_nothing_after_the_number(open_window, layout):
    run = open_window(TOOL_WINDOW, "plain")
    run.type_into(layout.field(0), "12mg")
    run.key("F5")
    shown = answer_box(REFUSAL)
    assert shown["text"] == "第 1 项“剂量”请输入数字。\r\n" + NOTHING_AFTER
    assert wait_for(lambda: run.focus() == str(layout.field(0)))


@pytest.mark.parametrize("weight, percent", [
    ("12kg", "5"), ("12 KG", "5"), ("12公斤", "5"), ("１２ｋｇ", "5"), ("12千克", "5"),
    ("12", "5%"), ("12", "5 ％"),
])
def test_own_unit_is_read(window, layout, weight, percent):
    enter(window, layout, weight, percent)
    assert wait_for(lambda: window.text(layout.ids["result"]) == TWELVE_KG), \
        window.text(layout.ids["result"])
    assert window.child_text(layout.boxes["verdict"]) == MILD
    assert no_box(REFUSAL)
