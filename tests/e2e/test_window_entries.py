"""Entries typed into the real window as a person on a Chinese keyboard types
them: full-width digits read as numbers, entries that could mean another
number refused with the warning, and a refused entry changes nothing."""

import csv
import glob
import io
import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "driver")]

import winetest  # noqa: E402
from window_driver import (COPY, INPUT_FIRST, RESET, RESULT, SAVE, Window, driver,  # noqa: E402
                           wait_for)

W, PCT = INPUT_FIRST, INPUT_FIRST + 1
VERDICT_AT = (492, 142)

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

# Field, text typed, position and label named in the warning.
REFUSED = [
    pytest.param(W, "7,5", 1, "体重", id="comma"),
    pytest.param(W, "1 5", 1, "体重", id="blank inside"),
    pytest.param(W, "15。5", 1, "体重", id="ideographic full stop"),
    pytest.param(W, "12kg3", 1, "体重", id="digit after a unit"),
    pytest.param(PCT, "７，５", 2, "脱水程度", id="full-width comma"),
    pytest.param(W, " " * 126 + "75", 1, "体重", id="longer than 127 units"),
]


def record_bytes():
    """The record file of the built-in tool; empty before the first save."""
    files = glob.glob(os.path.join(winetest.PREFIX, "drive_c", "users", "*", "AppData", "Local",
                                   "TelmMedSuite", "records", "T021.csv"))
    assert len(files) <= 1
    if not files:
        return b""
    with open(files[0], "rb") as f:
        return f.read()


def clipboard():
    done = winetest.wine(os.environ["TELM_DRIVER"], "clipboard")
    return done.stdout.decode("utf-8") if done.returncode == 0 else None


def calculate(window, weight, percent):
    """Starts from no result (Reset), so that a result shown is a new one."""
    window.click_control(RESET)
    assert wait_for("reset", lambda: window.text(RESULT) == "")
    window.type_into(W, weight)
    window.type_into(PCT, percent)
    window.key("F5")


def save(window):
    """Saves the shown result; returns the one row it appended to the record
    file, without its time stamp."""
    before = record_bytes()
    window.click_control(SAVE)
    window.answer_box("已保存")
    after = record_bytes()
    assert after.startswith(before)
    rows = list(csv.reader(io.StringIO(after[len(before):].decode("utf-8"), newline="")))
    assert len(rows) == 1
    return rows[0][1:]


@pytest.fixture(scope="module")
def window():
    running = Window()
    try:
        yield running
        assert running.close() == 0
    finally:
        running.kill()


@pytest.fixture
def earlier_result(window):
    """A calculated and saved result on show: 8 kg at 12 %."""
    calculate(window, "8", "12")
    assert wait_for("result", lambda: window.text(RESULT) == EARLIER_RESULT)
    assert save(window) == EARLIER_ROW


@pytest.mark.parametrize("weight, percent, result, verdict, recorded", ACCEPTED)
def test_entry_is_read(window, weight, percent, result, verdict, recorded):
    calculate(window, weight, percent)
    assert wait_for("result", lambda: window.text(RESULT) == result) is True
    assert window.child(*VERDICT_AT)["text"] == verdict
    assert window.text(W) == weight, "the field keeps the text as typed"
    assert save(window) == ["Varnel", f"体重={recorded}", f"脱水程度={percent}", result]


@pytest.mark.parametrize("field, text, position, label", REFUSED)
def test_entry_is_refused(window, earlier_result, field, text, position, label):
    record_before = record_bytes()
    window.type_into(field, text)
    window.key("F5")
    box = window.answer_box("输入有误")
    assert box["text"] == f"第 {position} 项“{label}”请输入数字。"
    assert box["icon"] == "warning"
    assert box["owner_is_main"]
    assert wait_for("focus", lambda: window.focus() == str(field))
    assert window.text(field) == text, "the field keeps the text as typed"
    assert window.text(RESULT) == EARLIER_RESULT
    assert window.child(*VERDICT_AT)["text"] == SEVERE
    assert record_bytes() == record_before, "a refused entry writes no record"
    # Copy and Save still work on the result on show and its values.
    driver("set-clipboard", "旧内容")
    window.click_control(COPY)
    expected = "Varnel\r\n" + EARLIER_RESULT + "—— " + SEVERE
    assert wait_for("copy", lambda: clipboard() == expected) is True
    assert save(window) == EARLIER_ROW


if __name__ == "__main__":
    # No cache folder in the source tree.
    sys.exit(pytest.main([__file__, "-v", "-p", "no:cacheprovider"]))
