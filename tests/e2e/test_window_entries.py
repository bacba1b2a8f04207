"""Entries typed into the real window as a person on a Chinese keyboard types
them: full-width digits read as numbers, entries that could mean another
number refused with the warning, and a refused entry changes nothing."""

import csv
import io
import os

import pytest

from window_driver import answer_box, clipboard, set_clipboard, wait_for

# The first and second input fields.
W, PCT = 0, 1

MILD = "轻度脱水，可口服补液盐观察"
MODERATE = "中度脱水，建议静脉补液并监测电解质"
SEVERE = "重度脱水，先快速扩容 20ml/kg 并评估休克"
# 8 kg at 12 %: the result on show before each refused entry.
EARLIER_RESULT = ("累积损失：960 ml\r\n前 8 小时：480 ml\r\n"
                  "前 8 小时速度：60.0 ml/h\r\n每日维持量：800 ml\r\n")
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

# Causes named on the warning's second line.
SECOND_NUMBER = "小数点请用“.”，一个输入框只填一个数值。"
TOO_LONG = "输入过长（最多 127 个字符）。"

# Field, text typed, position, label and cause named in the warning. The
# unit rule's refusals are in test_window_plausible.py.
REFUSED = [
    pytest.param(W, "7,5", 1, "体重", SECOND_NUMBER, id="comma"),
    pytest.param(W, "1 5", 1, "体重", SECOND_NUMBER, id="blank inside"),
    pytest.param(W, "15。5", 1, "体重", SECOND_NUMBER, id="ideographic full stop"),
    pytest.param(W, "12kg3", 1, "体重", SECOND_NUMBER, id="digit after a unit"),
    pytest.param(PCT, "７，５", 2, "脱水程度", SECOND_NUMBER, id="full-width comma"),
    pytest.param(W, " " * 126 + "75", 1, "体重", TOO_LONG, id="longer than 127 units"),
]


def record_bytes(records):
    """The record file of the built-in tool; empty before the first save."""
    if not os.path.exists(records.file):
        return b""
    with open(records.file, "rb") as f:
        return f.read()


def calculate(window, layout, weight, percent):
    window.type_into(layout.field(W), weight)
    window.type_into(layout.field(PCT), percent)
    window.key("F5")


def save(window, layout, records):
    """Saves the shown result; returns the one row it appended to the record
    file, without its time stamp."""
    before = record_bytes(records)
    window.click_control(layout.ids["save"])
    answer_box("已保存")
    after = record_bytes(records)
    assert after.startswith(before)
    rows = list(csv.reader(io.StringIO(after[len(before):].decode("utf-8-sig"), newline="")))
    if not before:  # the first save also wrote the header
        assert rows[0] == ["时间", "工具", "体重", "脱水程度", "结果"]
        rows = rows[1:]
    assert len(rows) == 1
    return rows[0][1:]


@pytest.fixture
def earlier_result(window, layout, records):
    """A calculated and saved result on show: 8 kg at 12 %."""
    calculate(window, layout, "8", "12")
    assert wait_for(lambda: window.text(layout.ids["result"]) == EARLIER_RESULT)
    assert save(window, layout, records) == EARLIER_ROW


@pytest.mark.parametrize("weight, percent, result, verdict, recorded", ACCEPTED)
def test_entry_is_read(window, layout, records, weight, percent, result, verdict, recorded):
    calculate(window, layout, weight, percent)
    assert wait_for(lambda: window.text(layout.ids["result"]) == result)
    assert window.child_text(layout.boxes["verdict"]) == verdict
    assert window.text(layout.field(W)) == weight, "the field keeps the text as typed"
    assert save(window, layout, records) == \
        ["Varnel", f"体重={recorded}", f"脱水程度={percent}", result]


@pytest.mark.parametrize("field, text, position, label, cause", REFUSED)
def test_entry_is_refused(window, layout, records, earlier_result, field, text, position,
                          label, cause):
    record_before = record_bytes(records)
    window.type_into(layout.field(field), text)
    window.key("F5")
    box = answer_box("输入有误")
    assert box["text"] == f"第 {position} 项“{label}”请输入数字。\r\n{cause}"
    assert box["icon"] == "warning"
    assert box["owner_is_main"]
    assert wait_for(lambda: window.focus() == str(layout.field(field)))
    assert window.text(layout.field(field)) == text, "the field keeps the text as typed"
    assert window.text(layout.ids["result"]) == EARLIER_RESULT
    assert window.child_text(layout.boxes["verdict"]) == SEVERE
    assert record_bytes(records) == record_before, "a refused entry writes no record"
    # Copy and Save still work on the result on show and its values.
    set_clipboard("旧内容")
    window.click_control(layout.ids["copy"])
    expected = "Varnel\r\n" + EARLIER_RESULT + "—— " + SEVERE
    assert wait_for(lambda: clipboard() == expected), clipboard()
    assert save(window, layout, records) == EARLIER_ROW

