"""Entries typed into the real window as a person on a Chinese keyboard types
them: full-width digits read as numbers, entries that could mean another
number refused with the warning, and a refused entry calculates nothing."""

import csv
import io

import pytest

from actions import calculate, file_bytes, save
from expected_texts import (CHANGED, EMPTY_WEIGHT, IMPOSSIBLE_DEGREE, IMPOSSIBLE_WEIGHT,
                            INVISIBLE_AFTER, INVISIBLE_BEFORE, INVISIBLE_INSIDE, MILD, MODERATE,
                            NOT_KG, NOT_PERCENT, NO_NUMBER, PLACEHOLDER, REFUSED_WEIGHT,
                            SECOND_NUMBER, SEVERE, TAB_INSIDE, TOO_LONG)
from window_driver import (answer_box, clipboard, no_box, point, set_clipboard, status_shows,
                           wait_for, xdotool)

# The first and second input fields.
W, PCT = 0, 1

# 8 kg at 12 %: the result on show before each refused entry.
EARLIER_RESULT = ("累积损失：960 ml\r\n前 8 小时：480 ml\r\n"
                  "前 8 小时速度：60.0 ml/h\r\n每日维持量：800 ml\r\n")
RESULT_15 = ("累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
             "前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n")
# A saved row after its time stamp.
EARLIER_ROW = ["Varnel", "体重=8", "脱水程度=12", EARLIER_RESULT]

# Weight typed, percent typed, result, verdict, the weight as the record
# writes it ("%g").
ACCEPTED = [
    pytest.param("１５", "5", "累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
                 "前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n", MILD, "15",
                 id="full-width 15"),
    pytest.param("１５．５", "6", "累积损失：930 ml\r\n前 8 小时：465 ml\r\n"
                 "前 8 小时速度：58.1 ml/h\r\n每日维持量：1275 ml\r\n", MODERATE, "15.5",
                 id="full-width 15.5"),
    pytest.param("15．5", "6", "累积损失：930 ml\r\n前 8 小时：465 ml\r\n"
                 "前 8 小时速度：58.1 ml/h\r\n每日维持量：1275 ml\r\n", MODERATE, "15.5",
                 id="full-width full stop"),
    pytest.param("　12", "5", "累积损失：600 ml\r\n前 8 小时：300 ml\r\n"
                 "前 8 小时速度：37.5 ml/h\r\n每日维持量：1100 ml\r\n", MILD, "12",
                 id="ideographic space"),
    pytest.param("12公斤", "5", "累积损失：600 ml\r\n前 8 小时：300 ml\r\n"
                 "前 8 小时速度：37.5 ml/h\r\n每日维持量：1100 ml\r\n", MILD, "12",
                 id="unit after the number"),
]

# Entries made (field, text), then the position, label and cause of the
# entry the warning names: every entry from which the field's number cannot
# be read for sure. One table for all of them.
REFUSED = [
    pytest.param([(W, "abc")], 1, "体重", NO_NUMBER, id="no number"),
    pytest.param([(W, "inf")], 1, "体重", NO_NUMBER, id="inf"),
    pytest.param([(W, "nan")], 1, "体重", NO_NUMBER, id="nan"),
    pytest.param([(W, "1e999")], 1, "体重", NO_NUMBER, id="out of range"),
    # Only plain decimals: the C library's hexadecimal and exponent forms
    # would read as some other number than the one a person sees.
    pytest.param([(W, "0x10")], 1, "体重", NO_NUMBER, id="hexadecimal"),
    pytest.param([(W, "0x1p4")], 1, "体重", NO_NUMBER, id="hexadecimal with exponent"),
    pytest.param([(W, "1e1")], 1, "体重", NO_NUMBER, id="exponent"),
    pytest.param([(PCT, "1e1")], 2, "脱水程度", NO_NUMBER, id="exponent in percent"),
    pytest.param([(W, "1E-1")], 1, "体重", NO_NUMBER, id="negative exponent"),
    pytest.param([(W, "infinity")], 1, "体重", NO_NUMBER, id="infinity"),
    pytest.param([(W, "7,5")], 1, "体重", SECOND_NUMBER, id="comma"),
    pytest.param([(W, "1 5")], 1, "体重", SECOND_NUMBER, id="blank inside"),
    pytest.param([(W, "15。5")], 1, "体重", SECOND_NUMBER, id="ideographic full stop"),
    pytest.param([(W, "12kg3")], 1, "体重", SECOND_NUMBER, id="digit after a unit"),
    pytest.param([(PCT, "７，５")], 2, "脱水程度", SECOND_NUMBER, id="full-width comma"),
    pytest.param([(W, " " * 126 + "75")], 1, "体重", TOO_LONG, id="longer than 127 units"),
    # No unit but the input's own after the number: a weight in jin, pounds
    # or grams, a letter for a digit, a note.
    pytest.param([(W, "30斤")], 1, "体重", NOT_KG, id="jin"),
    pytest.param([(W, "15磅")], 1, "体重", NOT_KG, id="pounds in Chinese"),
    pytest.param([(W, "7.7lb")], 1, "体重", NOT_KG, id="lb"),
    pytest.param([(W, "3500g")], 1, "体重", NOT_KG, id="grams"),
    pytest.param([(W, "1l")], 1, "体重", NOT_KG, id="letter l"),
    pytest.param([(W, "15 (体重)")], 1, "体重", NOT_KG, id="a note"),
    pytest.param([(PCT, "1O")], 2, "脱水程度", NOT_PERCENT, id="letter O"),
    # A single-line field takes no tab from the keyboard: set as text.
    pytest.param([(W, "8"), (PCT, "		")], 2, "脱水程度", TAB_INSIDE, id="tabs in the second"),
    pytest.param([(W, "1	5")], 1, "体重", TAB_INSIDE, id="tab between digits"),
    pytest.param([(W, "30"), (PCT, "abc")], 2, "脱水程度", NO_NUMBER,
                 id="second after a good first"),
    # Only the first bad entry is reported, in one box.
    pytest.param([(W, "x"), (PCT, "y")], 1, "体重", NO_NUMBER, id="both bad"),
]


def saved_row(saved):
    """The one row a save appended (actions.save), without its time stamp;
    the first save's header is not a row."""
    rows = list(csv.reader(io.StringIO(saved.added.decode("utf-8-sig"), newline="")))
    if saved.added.startswith(b"\xef\xbb\xbf"):
        assert rows[0] == ["时间", "工具", "体重", "脱水程度", "结果"]
        rows = rows[1:]
    assert len(rows) == 1
    return rows[0][1:]


@pytest.fixture
def earlier_result(window, layout):
    """A calculated result on show: 8 kg at 12 %."""
    calculate(window, layout, [(W, "8"), (PCT, "12")], expected=EARLIER_RESULT)
    assert window.child_text(layout.boxes["verdict"]) == SEVERE


@pytest.mark.parametrize("weight, percent, result, verdict, recorded", ACCEPTED)
def test_entry_is_read(window, layout, records, weight, percent, result, verdict, recorded):
    calculate(window, layout, [(W, weight), (PCT, percent)], expected=result)
    assert window.child_text(layout.boxes["verdict"]) == verdict
    assert window.text(layout.field(W)) == weight, "the field keeps the text as typed"
    assert saved_row(save(window, layout, records)) == \
        ["Varnel", f"体重={recorded}", f"脱水程度={percent}", result]


@pytest.mark.parametrize("entries, position, label, cause", REFUSED)
def test_entry_is_refused(window, layout, earlier_result, entries, position, label, cause):
    for field, text in entries:
        if "	" in text:
            window.driver("set", layout.field(field), text)
        else:
            window.type_into(layout.field(field), text)
    if window.focus() != str(layout.field(entries[-1][0])):
        window.focus_on(layout.field(0))
    window.key("F5")
    box = answer_box("输入有误")
    assert box["text"] == f"第 {position} 项“{label}”请输入数字。\r\n{cause}"
    assert box["icon"] == "warning"
    assert box["owner_is_main"]
    assert wait_for(lambda: window.focus() == str(layout.field(position - 1)))
    # Its whole text selected, so that what is typed next replaces it.
    refused = window.text(layout.field(position - 1))
    assert window.selection(layout.field(position - 1)) == (0, len(refused))
    for field, text in entries:
        assert window.text(layout.field(field)) == text, "the field keeps the text as typed"
    if len(entries) > 1:
        # A second box would be up before the window took another command:
        # About answered proves that Calculate has ended with one box.
        window.click_control(layout.ids["about"])
        answer_box("关于本工具")
        assert no_box("输入有误")
    # Making the entries withdrew the earlier result, which belonged to other
    # entries: nothing is left on show.
    assert window.text(layout.ids["result"]) == ""
    assert window.child_text(layout.boxes["verdict"]) == PLACEHOLDER
    assert status_shows(window, layout, CHANGED)


# Values no patient has: refused as an unreadable entry is, with the same
# box, not asked about. Entries made (field, text), the box's whole text and
# the field it sends the focus to.
IMPOSSIBLE = [
    pytest.param([(W, "-15")], IMPOSSIBLE_WEIGHT, W, id="-15 kg"),
    pytest.param([(W, "0")], IMPOSSIBLE_WEIGHT, W, id="0 kg"),
    pytest.param([(W, "-0")], IMPOSSIBLE_WEIGHT, W, id="-0 kg"),
    pytest.param([(W, "０．０")], IMPOSSIBLE_WEIGHT, W, id="full-width 0.0 kg"),
    pytest.param([(W, "")], EMPTY_WEIGHT, W, id="empty weight"),
    pytest.param([(W, "   ")], EMPTY_WEIGHT, W, id="blank weight"),
    pytest.param([(PCT, "-1")], IMPOSSIBLE_DEGREE, PCT, id="-1 %"),
    pytest.param([(PCT, "100")], IMPOSSIBLE_DEGREE, PCT, id="100 %"),
    pytest.param([(PCT, "150")], IMPOSSIBLE_DEGREE, PCT, id="150 %"),
    pytest.param([(PCT, "100%")], IMPOSSIBLE_DEGREE, PCT, id="100 % with its unit"),
    # Refused before anything is asked about the other, unusual value.
    pytest.param([(W, "150"), (PCT, "100")], IMPOSSIBLE_DEGREE, PCT, id="150 kg and 100 %"),
    pytest.param([(W, "-15"), (PCT, "150")], IMPOSSIBLE_WEIGHT, W, id="both impossible"),
]


@pytest.mark.parametrize("entries, message, refused", IMPOSSIBLE)
def test_impossible_value_is_refused(window, layout, earlier_result, entries, message, refused):
    for field, text in entries:
        window.type_into(layout.field(field), text)
    window.key("F5", into=layout.field(entries[-1][0]))
    box = answer_box("输入有误")
    assert box["text"] == message
    assert box["icon"] == "warning"
    assert box["owner_is_main"]
    assert no_box("请核对输入"), "a value no patient has is not asked about"
    assert wait_for(lambda: window.focus() == str(layout.field(refused)))
    text = window.text(layout.field(refused))
    assert window.selection(layout.field(refused)) == (0, len(text))
    # Nothing calculated, and the earlier result is not on show.
    assert window.text(layout.ids["result"]) == ""
    assert window.child_text(layout.boxes["verdict"]) == PLACEHOLDER
    assert status_shows(window, layout, CHANGED)


def test_refused_entry_leaves_nothing_to_copy_or_save(window, layout, records, earlier_result):
    """The earlier result saved, then a good and a bad entry and F5: Copy
    and Save find no result, as the edits withdrew the one on show, and
    write nothing."""
    assert saved_row(save(window, layout, records)) == EARLIER_ROW
    window.type_into(layout.field(W), "30")
    window.type_into(layout.field(PCT), "abc")
    window.key("F5", into=layout.field(PCT))
    assert answer_box("输入有误")["text"] == "第 2 项“脱水程度”请输入数字。\r\n" + NO_NUMBER
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    assert answer_box("提示")["text"] == "请先点击“计算”生成结果。"
    assert clipboard() == "旧内容"
    record_before = file_bytes(records.file)
    window.click_control(layout.ids["save"])
    assert answer_box("提示")["text"] == "请先点击“计算”生成结果，再保存记录。"
    assert file_bytes(records.file) == record_before


# Text pasted from a document or a chat tool: its spaces are blanks, around
# the number and before the unit. (A single-line field takes them from the
# clipboard as they are.)
PASTED = [
    pytest.param("15\u00a0kg", id="no-break space before the unit"),
    pytest.param("\u00a015", id="no-break space before the number"),
    pytest.param("15\u202fkg\u00a0", id="narrow no-break space"),
    pytest.param("\u200915\u2002", id="thin and en space"),
    pytest.param("\u300015\u3000kg", id="ideographic space"),
    # Invisible marks that chat tools and web pages leave around a text.
    pytest.param("\u200b15\u200b", id="zero-width space"),
    pytest.param("\ufeff15", id="byte-order mark"),
    pytest.param("15\u2060kg", id="word joiner"),
    pytest.param("\u2060\ufeff15\u200b", id="all three"),
]

# Pasted text whose number cannot be read for sure: an invisible blank
# between digits parts them as a space does; a bidirectional control or a
# tab makes the field show something other than what would be read.
PASTED_REFUSED = [
    pytest.param("1\u200b5", SECOND_NUMBER, id="zero-width space inside"),
    pytest.param("1\ufeff5", SECOND_NUMBER, id="byte-order mark inside"),
    pytest.param("\u202e15", INVISIBLE_BEFORE, id="right-to-left override before"),
    pytest.param("15\u200f", INVISIBLE_AFTER, id="right-to-left mark after"),
    pytest.param("1\u202e5", INVISIBLE_INSIDE, id="right-to-left override inside"),
    pytest.param("15\t", TAB_INSIDE, id="tab after"),
]


@pytest.mark.parametrize("pasted", PASTED)
def test_pasted_spaces_are_blanks(window, layout, records, pasted):
    window.type_into(layout.field(W), "")
    set_clipboard(pasted)
    window.key("ctrl+v", into=layout.field(W))
    assert wait_for(lambda: window.text(layout.field(W)) == pasted), window.text(layout.field(W))
    window.key("F5", into=layout.field(W))
    assert wait_for(lambda: window.text(layout.ids["result"]) == RESULT_15), \
        window.text(layout.ids["result"])
    assert no_box("输入有误")
    assert window.child_text(layout.boxes["verdict"]) == MILD
    assert saved_row(save(window, layout, records)) == \
        ["Varnel", "体重=15", "脱水程度=5", RESULT_15]


@pytest.mark.parametrize("pasted, cause", PASTED_REFUSED)
def test_pasted_invisible_character_is_refused(window, layout, earlier_result, pasted, cause):
    window.type_into(layout.field(W), "")
    set_clipboard(pasted)
    window.key("ctrl+v", into=layout.field(W))
    assert wait_for(lambda: window.text(layout.field(W)) == pasted), window.text(layout.field(W))
    window.key("F5", into=layout.field(W))
    box = answer_box("输入有误")
    assert box["text"] == "第 1 项“体重”请输入数字。\r\n" + cause
    assert box["icon"] == "warning"
    assert wait_for(lambda: window.focus() == str(layout.field(W)))
    assert window.text(layout.ids["result"]) == ""
    assert window.child_text(layout.boxes["verdict"]) == PLACEHOLDER


def test_typing_after_a_refusal_replaces_the_entry(window, layout):
    """The refused field has the focus with its text selected: digits typed
    at once, without a click, replace the entry and calculate."""
    window.type_into(layout.field(W), "0x10")
    window.key("F5", into=layout.field(W))
    assert answer_box("输入有误")["text"] == REFUSED_WEIGHT
    assert wait_for(lambda: window.focus() == str(layout.field(W)))
    # Only the pointer moves onto the window, where X gives it the keys.
    point(*window.to_screen(*layout.boxes["hint"][:2]))
    xdotool("type", "--delay", 20, "15")
    assert wait_for(lambda: window.text(layout.field(W)) == "15"), window.text(layout.field(W))
    window.key("F5", into=layout.field(W))
    assert wait_for(lambda: window.text(layout.ids["result"]) == RESULT_15), \
        window.text(layout.ids["result"])
