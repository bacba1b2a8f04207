"""The record file as the programs that read it see it: saves made through
the real window under Wine, read back by Python's csv module and by a
spreadsheet (LibreOffice Calc, headless), one row per save; a full disk and
a file without a final line break leave no torn or joined rows."""

import csv
import io
import os
import re
import subprocess
import xml.etree.ElementTree as ElementTree
import zipfile

import pytest

import winetest
from actions import calculate, save
from expected_texts import (ADVICE_DISK_FULL, DEGREE_RANGE, TORN_CELL_MARK, WEIGHT_RANGE,
                            fluid_result)
from window_driver import TOOL_WINDOW, Window, answer_box

PATHS = winetest.record_paths()
SUITE_DIR = PATHS.suite
RECORDS_DIR = PATHS.folder
RECORD_FILE = PATHS.file
RECORD_FILE_SHOWN = PATHS.shown

BOM = b"\xef\xbb\xbf"
HEADER = ["时间", "工具", "体重", "脱水程度", "结果"]
STAMP = re.compile(r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}")


# Entries typed into the window and the record each save must hold:
# label=value as the value was read, then the result text.
SAVES = [
    # (weight typed, degree typed, fields after date and name)
    ("15", "5", ["体重=15", "脱水程度=5", fluid_result("750", "375", "46.9", "1250")]),
    ("20", "8", ["体重=20", "脱水程度=8", fluid_result("1600", "800", "100.0", "1500")]),
    ("1000000", "0.1", ["体重=1000000", "脱水程度=0.1",
                        fluid_result("1000000", "500000", "62500.0", "20001100")
                        + f"注意：体重 1000000 kg 超出常见范围 {WEIGHT_RANGE}，已确认后计算。\r\n"
                        f"注意：脱水程度 0.1 % 超出常见范围 {DEGREE_RANGE}，已确认后计算。\r\n"]),
]
# The entries of SAVES outside the plausible ranges, which are confirmed.
OUTSIDE_RANGES = ("1000000", "0.1")


def file_bytes(path=RECORD_FILE):
    with open(path, "rb") as f:
        return f.read()


def read_csv(data):
    """Rows as Python's csv module reads the file: UTF-8 after its mark."""
    assert data.startswith(BOM)
    return list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))


@pytest.fixture(scope="module")
def saved_file(wine_server, layout):
    """T021.csv after the saves of SAVES, made once for the readers below."""
    winetest.clear_records()
    with Window() as run:
        for weight, degree, _ in SAVES:
            calculate(run, layout, [(0, weight), (1, degree)], how="button",
                      confirm=(weight, degree) == OUTSIDE_RANGES)
            save(run, layout, PATHS)
        assert run.close() == 0
    data = file_bytes()
    winetest.clear_records()
    return data


def test_python_csv_reads_one_row_per_save(saved_file):
    rows = read_csv(saved_file)
    assert rows[0] == HEADER
    assert len(rows) == 1 + len(SAVES)
    for row, (_, _, fields) in zip(rows[1:], SAVES):
        assert STAMP.fullmatch(row[0])
        assert row[1:] == ["Varnel"] + fields


def test_result_field_is_quoted_and_the_rest_is_as_before(saved_file):
    # The exact bytes of one record: only the result field is quoted.
    first_row = saved_file.split(b"\r\n", 1)[1]
    expected = (",Varnel,体重=15,脱水程度=5,\"累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
                "前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n\"\r\n").encode()
    assert STAMP.fullmatch(first_row[:19].decode())
    assert first_row[19:].startswith(expected)
    assert saved_file.startswith(BOM + ",".join(HEADER).encode() + b"\r\n")


def spreadsheet_rows(csv_path, work_dir):
    """The rows of the sheet that LibreOffice Calc makes of the file, each a
    list of cell texts: converted headless to xlsx as a person would open it
    (comma-separated, double quotes, UTF-8), then read from the sheet XML."""
    env = {**os.environ, "HOME": os.path.join(work_dir, "home")}
    subprocess.run(["soffice", "--headless", "--norestore", "--infilter=CSV:44,34,76,1",
                    "--convert-to", "xlsx", "--outdir", work_dir, csv_path],
                   check=True, timeout=300, env=env, stdin=subprocess.DEVNULL,
                   capture_output=True)
    name = os.path.splitext(os.path.basename(csv_path))[0] + ".xlsx"
    main = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
    with zipfile.ZipFile(os.path.join(work_dir, name)) as book:
        shared = [("".join(t.text or "" for t in item.iter(main + "t")))
                  for item in ElementTree.fromstring(book.read("xl/sharedStrings.xml"))]
        sheet = ElementTree.fromstring(book.read("xl/worksheets/sheet1.xml"))
    rows = []
    for row in sheet.iter(main + "row"):
        cells = []
        for cell in row.iter(main + "c"):
            value = cell.find(main + "v")
            text = value.text if value is not None else ""
            cells.append(shared[int(text)] if cell.get("t") == "s" else text)
        rows.append(cells)
    return rows


def as_sheet(rows):
    """Python csv rows as a sheet shows them: CR LF in a cell as LF, empty
    trailing cells absent."""
    shown = []
    for row in rows:
        cells = [cell.replace("\r\n", "\n") for cell in row]
        while cells and cells[-1] == "":
            cells.pop()
        shown.append(cells)
    return shown


def test_spreadsheet_shows_one_row_per_save_with_the_whole_result(saved_file, tmp_path):
    path = tmp_path / "T021.csv"
    path.write_bytes(saved_file)
    rows = spreadsheet_rows(str(path), str(tmp_path))
    assert len(rows) == 1 + len(SAVES)
    assert rows[0] == HEADER
    for row, (_, _, fields) in zip(rows[1:], SAVES):
        # A cell keeps the line breaks of the result, as LF.
        assert row[1:] == ["Varnel"] + fields[:-1] + [fields[-1].replace("\r\n", "\n")]


def test_label_name_and_result_with_comma_and_quote_stay_in_their_fields(records, open_window,
                                                                         layout):
    run = open_window(TOOL_WINDOW, "csv")
    path = os.path.join(RECORDS_DIR, "T012.csv")
    calculate(run, layout, how="button")
    save(run, layout, records, path)
    calculate(run, layout, [(0, "7")], how="button")
    save(run, layout, records, path)
    assert run.close() == 0
    rows = read_csv(file_bytes(path))
    assert rows[0] == ["时间", "工具", "剂量,\"首剂\"", "结果"]
    assert [row[1:] for row in rows[1:]] == [
        ["记录,\"引号\"", "剂量,\"首剂\"=2.5", "加倍,\"两次\"：5.0 mg\r\n"],
        ["记录,\"引号\"", "剂量,\"首剂\"=7", "加倍,\"两次\"：14.0 mg\r\n"],
    ]


def test_record_after_a_last_line_without_line_break_starts_its_own_row(records, window,
                                                                       layout):
    os.makedirs(RECORDS_DIR)
    earlier = (BOM + ",".join(HEADER).encode() + b"\r\n" +
               "2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,累积损失".encode())
    with open(RECORD_FILE, "wb") as f:
        f.write(earlier)
    calculate(window, layout, how="button")
    save(window, layout, records)
    data = file_bytes()
    assert data.startswith(earlier + TORN_CELL_MARK.encode() + b"\r\n")
    rows = read_csv(data)
    assert len(rows) == 3
    assert rows[1] == ["2025-03-01 09:41:07", "Varnel", "体重=15", "脱水程度=5",
                       "累积损失" + TORN_CELL_MARK]
    assert rows[2][1:] == ["Varnel"] + SAVES[0][2]


# A tmpfs of three 4 KB pages over the suite folder: the record file takes
# two of them, a filler file the third, so the next save finds the disk full.
TMPFS_BYTES = 3 * 4096
FILLER = os.path.join(SUITE_DIR, "filler.bin")


@pytest.fixture
def full_disk(records):
    os.makedirs(SUITE_DIR)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={TMPFS_BYTES}", "tmpfs", SUITE_DIR],
                   check=True)
    try:
        yield
    finally:
        subprocess.run(["umount", SUITE_DIR], check=True)


def test_save_on_a_full_disk_leaves_the_file_as_it_was(full_disk, records, window, layout):
    os.makedirs(RECORDS_DIR)
    # Whole rows up to a little below two pages.
    earlier = BOM + ",".join(HEADER).encode() + b"\r\n"
    row = "2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,x\r\n".encode()
    while len(earlier) + len(row) < 2 * 4096 - 40:
        earlier += row
    with open(RECORD_FILE, "wb") as f:
        f.write(earlier)
    with open(FILLER, "wb") as f:
        f.write(b"\0" * 4096)

    calculate(window, layout, how="button")
    window.click_control(layout.ids["save"])
    box = answer_box("保存失败")
    assert box["text"] == "记录未能保存：" + RECORD_FILE_SHOWN + "\r\n" + ADVICE_DISK_FULL
    assert file_bytes() == earlier

    # Room again: the same result saves once, right after the earlier rows.
    os.remove(FILLER)
    save(window, layout, records)
    data = file_bytes()
    assert data.startswith(earlier)
    rows = read_csv(data)
    assert len(rows) == earlier.count(b"\r\n") + 1
    assert rows[-1][1:] == ["Varnel"] + SAVES[0][2]
