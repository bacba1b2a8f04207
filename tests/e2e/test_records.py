"""The Save command of the real exe under Wine, driven as a person would:
pointer clicks and keys on the Xvfb display, the message boxes and the status
line read back, and the exact bytes of the record file. Each test starts with
no record folder (the records fixture) and a fresh window."""

import datetime
import os
import re
import shutil
import subprocess

import winetest
from actions import calculate, file_bytes, save
from expected_texts import (DEGREE_RANGE, WEIGHT_RANGE, ADVICE_FILE_HELD, ADVICE_NO_WRITING, ADVICE_RETRY, READY,
                            SAVE_FAILED_STATUS, SAVE_REFUSED)
from window_driver import DRIVER, TOOL_WINDOW, answer_box, box, no_box, status_shows, wait_for

# Built beside the driver (tests/driver).
HELPER = os.path.join(os.path.dirname(DRIVER), "telm_records_helper.exe")

# The line under the path of a failed save: its cause and what to do.

BOM = b"\xef\xbb\xbf"
HEADER = "时间,工具,体重,脱水程度,结果\r\n".encode()
STAMP = rb"(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})"

# The built-in tool's records for weight 15 kg and 5 % (its defaults), and for
# 1000000 kg and 0.1 %, as the result lines of those inputs read, with the
# note on each confirmed value outside its range; the result field is
# quoted, since it holds line breaks.
ROW_DEFAULTS = ("Varnel,体重=15,脱水程度=5,"
                "\"累积损失：750 ml\r\n"
                "前 8 小时：375 ml\r\n"
                "前 8 小时速度：46.9 ml/h\r\n"
                "每日维持量：1250 ml\r\n"
                "\"\r\n").encode()
ROW_ODD_VALUES = ("Varnel,体重=1000000,脱水程度=0.1,"
                  "\"累积损失：1000000 ml\r\n"
                  "前 8 小时：500000 ml\r\n"
                  "前 8 小时速度：62500.0 ml/h\r\n"
                  "每日维持量：20001100 ml\r\n"
                  f"注意：体重 1000000 kg 超出常见范围 {WEIGHT_RANGE}，已确认后计算。\r\n"
                  f"注意：脱水程度 0.1 % 超出常见范围 {DEGREE_RANGE}，已确认后计算。\r\n"
                  "\"\r\n").encode()


def helper(*args, timeout=60):
    return winetest.wine(HELPER, *args, timeout=timeout)


def assert_box(title, text, icon):
    """The box with title: its text, owner, icon and single OK button; it
    closes by its OK button."""
    shown = answer_box(title)
    assert shown["text"] == text
    assert shown["owner_is_main"]
    assert shown["icon"] == icon
    assert shown["buttons"] == 1


def assert_refused_save(window, layout):
    window.click_control(layout.ids["save"])
    assert_box("提示", SAVE_REFUSED, "information")
    assert no_box("已保存")


def failed_save(window, layout, records, where, advice):
    window.click_control(layout.ids["save"])
    assert box("保存失败") is not None
    assert no_box("已保存")
    assert status_shows(window, layout, SAVE_FAILED_STATUS + where)
    assert_box("保存失败", "记录未能保存：" + where + "\r\n" + advice, "warning")


def assert_rows(data, rows, saves):
    """data must be the byte-order mark, the header and exactly the given
    rows, each after a time stamp within the bracket of its save (what
    actions.save returned)."""
    pattern = re.escape(BOM + HEADER) + b"".join(
        b"(" + STAMP + b"," + re.escape(row) + b")" for row in rows)
    match = re.fullmatch(pattern, data)
    assert match, repr(data[:600])
    for index, saved in enumerate(saves):
        stamp = re.match(STAMP, match.group(1 + 7 * index))
        written = datetime.datetime(*map(int, stamp.groups()))
        assert saved.before <= written <= saved.after, \
            f"row {index + 1}: {written} not in {saved.before}..{saved.after}"


def windows_form(records, unix_path):
    """The Windows path of a file inside the prefix's drive C."""
    relative = os.path.relpath(unix_path, os.path.join(winetest.PREFIX, "drive_c"))
    return "C:\\" + relative.replace("/", "\\")


def test_save_before_calculate_is_refused(window, layout, records):
    # Nothing to save before the first calculation: no folder, no file.
    assert_refused_save(window, layout)
    assert not os.path.exists(records.suite)
    assert status_shows(window, layout, READY)


def test_first_save_creates_the_file(window, layout, records):
    # The first save creates every level, the mark, the header and a row.
    calculate(window, layout, how="button")
    times = [save(window, layout, records)]
    assert_rows(file_bytes(records.file), [ROW_DEFAULTS], times)


def test_second_save_appends_one_row(window, layout, records):
    calculate(window, layout, how="button")
    times = [save(window, layout, records), save(window, layout, records)]
    assert_rows(file_bytes(records.file), [ROW_DEFAULTS] * 2, times)


def test_save_values_as_read(window, layout, records):
    # Values that "%g" would print as 1e+06 and 0.1; they lie outside the
    # plausible ranges, and the person confirms them.
    calculate(window, layout, how="button")
    times = [save(window, layout, records)]
    result = calculate(window, layout, [(0, "1000000"), (1, "0.1")], how="button",
                       confirm=True)
    assert result.startswith("累积损失：1000000 ml")
    times.append(save(window, layout, records))
    assert_rows(file_bytes(records.file), [ROW_DEFAULTS, ROW_ODD_VALUES], times)


def test_save_after_reset_is_refused(window, layout, records):
    # Reset forgets the result: Save refuses and the file stays as it is.
    calculate(window, layout, how="button")
    save(window, layout, records)
    kept = file_bytes(records.file)
    window.click_control(layout.ids["reset"])
    assert wait_for(lambda: window.text(layout.ids["result"]) == "", timeout=5)
    assert_refused_save(window, layout)
    assert file_bytes(records.file) == kept


def test_save_without_local_appdata_folder(window, layout, records):
    # The local application-data folder cannot be looked up: the failure
    # names the folder as Windows users know it, and nothing is written.
    calculate(window, layout, how="button")
    save(window, layout, records)
    kept = file_bytes(records.file)
    away = records.local_appdata + ".away"
    os.rename(records.local_appdata, away)
    try:
        failed_save(window, layout, records, "%LOCALAPPDATA%\\TelmMedSuite\\records",
                    ADVICE_RETRY)
        assert not os.path.exists(records.local_appdata)  # nothing created
    finally:
        shutil.rmtree(records.local_appdata, ignore_errors=True)
        os.rename(away, records.local_appdata)
    assert file_bytes(records.file) == kept


def test_save_when_records_is_a_file(window, layout, records):
    # A plain file stands where the folder "records" belongs.
    os.makedirs(records.suite)
    with open(records.folder, "wb") as f:
        f.write(b"in the way")
    calculate(window, layout, how="button")
    failed_save(window, layout, records, records.shown, ADVICE_NO_WRITING)
    assert file_bytes(records.folder) == b"in the way"


def test_save_while_file_held_then_released(window, layout, records):
    # The record file is held open without sharing by another program.
    calculate(window, layout, how="button")
    times = [save(window, layout, records)]
    kept = file_bytes(records.file)
    holder = subprocess.Popen([winetest.WINE_RUN, HELPER, "hold",
                               windows_form(records, records.file)],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
    try:
        assert holder.stdout.readline() == b"held\n"
        failed_save(window, layout, records, records.shown, ADVICE_FILE_HELD)
        assert file_bytes(records.file) == kept
    finally:
        holder.stdin.close()
        holder.wait(timeout=30)
    # Released again, the next save appends as usual.
    times.append(save(window, layout, records))
    assert_rows(file_bytes(records.file), [ROW_DEFAULTS] * 2, times)


def test_save_tool_without_inputs(open_window, layout, records):
    # Three columns only, in the file of its own id.
    window = open_window(TOOL_WINDOW, "empty")
    calculate(window, layout, how="button")
    path = os.path.join(records.folder, "T008.csv")
    save(window, layout, records, path)
    data = file_bytes(path)
    expected = (re.escape(BOM + "时间,工具,结果\r\n".encode()) + STAMP +
                re.escape(",无输入工具,\"常数：42 次\r\n\"\r\n".encode()))
    assert re.fullmatch(expected, data), repr(data)
