"""Records whose every cell is true, through the real window under Wine and
read by Python's strict csv module (utf-8-sig) and LibreOffice Calc: inputs
written as they were read, the result cell equal to the shown result however
long, a record torn by a crash whose cut cell says so, a tail of NUL bytes
cut off, a header without the mark completed, and a folder in the file's
place named in the box."""

import csv
import io
import os

import pytest

from actions import calculate, file_bytes, save
from expected_texts import (ADVICE_FOLDER_IN_PLACE, SAVE_FAILED_STATUS, TORN_CELL_MARK,
                            fluid_result)
from test_records_csv import as_sheet, spreadsheet_rows
from window_driver import answer_box, box, no_box, status_report, status_shows

BOM = b"\xef\xbb\xbf"
HEADER = ["时间", "工具", "体重", "脱水程度", "结果"]
HEADER_BYTES = "时间,工具,体重,脱水程度,结果\r\n".encode()
DEFAULT_RESULT = fluid_result("750", "375", "46.9", "1250")
# An earlier record of the defaults, as a save writes it.
EARLIER = ("2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,\"" + DEFAULT_RESULT +
           "\"\r\n").encode()
# The record that a crash cuts: 16 kg at 5 % (累积损失：800 ml).
TORN = "2025-03-01 09:42:00,Varnel,体重=16,脱水程度=5,\"累积损失：800 ml\r\n".encode()


def strict_rows(data):
    """Rows as Python's csv module reads the bytes, decoded strictly."""
    text = data.decode("utf-8-sig", errors="strict")
    return list(csv.reader(io.StringIO(text, newline=""), strict=True))


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def confirmed_save(window, layout):
    """Clicks Save and closes the confirmation; unlike actions.save, it does
    not ask that the bytes before the row stay (a NUL tail goes)."""
    window.click_control(layout.ids["save"])
    assert box("已保存") is not None, "no confirmation of the save"
    assert no_box("保存失败")
    answer_box("已保存")


def sheet(data, tmp_path, name):
    path = tmp_path / f"{name}.csv"
    path.write_bytes(data)
    return spreadsheet_rows(str(path), str(tmp_path))


# (weight typed, degree typed, confirmed outside the plausible ranges)
ENTRIES = [
    ("80.00001", "5", True),
    ("2.9999999", "0.9999999", True),
    ("12.5", "7.5", False),
    ("15", "5", False),
]


def test_inputs_are_written_as_read(records, window, layout, tmp_path):
    results = []
    for weight, degree, confirm in ENTRIES:
        results.append(calculate(window, layout, [(0, weight), (1, degree)], how="button",
                                 confirm=confirm))
        save(window, layout, records)
    data = file_bytes(records.file)
    rows = strict_rows(data)
    assert rows[0] == HEADER
    assert [row[1:] for row in rows[1:]] == [
        ["Varnel", "体重=" + weight, "脱水程度=" + degree, result]
        for (weight, degree, _), result in zip(ENTRIES, results)]
    shown = sheet(data, tmp_path, "inputs")
    assert [row[2:4] for row in shown[1:]] == [row[2:4] for row in rows[1:]]


def test_a_result_longer_than_254_characters_is_saved_whole(records, window, layout, tmp_path):
    # A confirmed extreme entry: a 30-digit weight at 50 %.
    result = calculate(window, layout, [(0, "9" * 30), (1, "50")], how="button", confirm=True)
    assert len(result) > 254
    save(window, layout, records)
    data = file_bytes(records.file)
    rows = strict_rows(data)
    assert len(rows) == 2
    assert rows[1][4] == result
    shown = sheet(data, tmp_path, "long")
    assert shown[1][4] == result.replace("\r\n", "\n")


def cuts():
    """(name, the torn file, the torn record's cells as a save leaves them)."""
    start = BOM + HEADER_BYTES + EARLIER
    loss = TORN.index("累积损失：8".encode()) + len("累积损失：8".encode())
    weight = TORN.index(b"=1") + 2
    return {
        "after 累积损失：8": (start + TORN[:loss],
                          ["2025-03-01 09:42:00", "Varnel", "体重=16", "脱水程度=5",
                           "累积损失：8" + TORN_CELL_MARK]),
        "after 体重=1": (start + TORN[:weight],
                       ["2025-03-01 09:42:00", "Varnel", "体重=1" + TORN_CELL_MARK]),
        "after 体重=1, then NUL bytes": (start + TORN[:weight] + b"\0" * 4096,
                                      ["2025-03-01 09:42:00", "Varnel",
                                       "体重=1" + TORN_CELL_MARK]),
    }


@pytest.mark.parametrize("name", list(cuts()))
def test_a_torn_record_says_that_it_is_torn(name, records, window, layout, tmp_path):
    torn, torn_cells = cuts()[name]
    write_file(records.file, torn)
    calculate(window, layout, how="button")
    confirmed_save(window, layout)
    data = file_bytes(records.file)
    assert b"\0" not in data
    # Every earlier record byte for byte, then the torn one closed.
    assert data.startswith(torn.rstrip(b"\0") + TORN_CELL_MARK.encode())
    rows = strict_rows(data)
    assert len(rows) == 4
    assert rows[0] == HEADER
    assert rows[1] == ["2025-03-01 09:41:07", "Varnel", "体重=15", "脱水程度=5", DEFAULT_RESULT]
    assert rows[2] == torn_cells
    assert rows[3][1:] == ["Varnel", "体重=15", "脱水程度=5", DEFAULT_RESULT]
    shown = sheet(data, tmp_path, "torn")
    assert len(shown) == 4
    assert [row[1:] for row in shown[1:]] == [row[1:] for row in as_sheet(rows[1:])]


def test_a_whole_file_with_a_tail_of_nul_bytes_gets_its_row(records, window, layout):
    whole = BOM + HEADER_BYTES + EARLIER
    write_file(records.file, whole + b"\0" * 4096)
    calculate(window, layout, how="button")
    confirmed_save(window, layout)
    data = file_bytes(records.file)
    assert data.startswith(whole)
    assert b"\0" not in data
    rows = strict_rows(data)
    assert len(rows) == 3
    assert rows[2][1:] == ["Varnel", "体重=15", "脱水程度=5", DEFAULT_RESULT]


def test_a_header_without_the_mark_cut_short_is_completed(records, window, layout):
    write_file(records.file, HEADER_BYTES[:10])
    calculate(window, layout, how="button")
    save(window, layout, records)
    data = file_bytes(records.file)
    assert data.startswith(HEADER_BYTES)
    rows = strict_rows(data)
    assert rows[0] == HEADER
    assert len(rows) == 2
    assert rows[1][1:] == ["Varnel", "体重=15", "脱水程度=5", DEFAULT_RESULT]


def test_a_folder_in_the_files_place_is_named_in_the_box(records, window, layout):
    os.makedirs(records.file)
    calculate(window, layout, how="button")
    window.click_control(layout.ids["save"])
    assert box("保存失败") is not None
    assert status_shows(window, layout, SAVE_FAILED_STATUS + records.shown), \
        status_report(window, layout, SAVE_FAILED_STATUS + records.shown)
    shown = answer_box("保存失败")
    assert shown["text"] == "记录未能保存：" + records.shown + "\r\n" + ADVICE_FOLDER_IN_PLACE
    assert os.path.isdir(records.file)
