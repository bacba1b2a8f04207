"""Records that outlast a crash or a power cut, through the real window under
Wine: a record file torn by a crash is closed before the next row and read
whole by Python's csv module and by LibreOffice Calc; a file without its
header gets one; a save is synced to the disk before the user is told; a
take-back that fails, a file stored anew in another encoding and a file that
refuses writing each say so in the box."""

import os
import re
import signal
import subprocess

import pytest

import winetest
from actions import calculate, file_bytes, save
from expected_texts import (ADVICE_CHECK_END, ADVICE_FILE_LOCKED_DOWN, ADVICE_FOLDER_IN_PLACE,
                            ADVICE_OTHER_ENCODING, SAVE_FAILED_STATUS, TORN_CELL_MARK)
from test_records_csv import SAVES, as_sheet, read_csv, spreadsheet_rows
from window_driver import TOOL_WINDOW, Window, answer_box, box, no_box, status_shows

BOM = b"\xef\xbb\xbf"
HEADER = ["时间", "工具", "体重", "脱水程度", "结果"]
HEADER_BYTES = "时间,工具,体重,脱水程度,结果\r\n".encode()
STAMP = re.compile(r"\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}")
# ERROR_INVALID_HANDLE: every call on the lost file fails with it.
LOST_FILE_ERROR = 6

# The defaults (15 kg, 5 %) and the second entries of SAVES (20 kg, 8 %).
DEFAULT_FIELDS = ["Varnel"] + SAVES[0][2]
SECOND_FIELDS = ["Varnel"] + SAVES[1][2]


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def failed_save(window, layout, records, advice):
    """Clicks Save; the failure box names the file and gives advice; the
    status line says that the save failed."""
    window.click_control(layout.ids["save"])
    assert box("保存失败") is not None
    assert no_box("已保存")
    assert status_shows(window, layout, SAVE_FAILED_STATUS + records.shown)
    shown = answer_box("保存失败")
    assert shown["text"] == "记录未能保存：" + records.shown + "\r\n" + advice
    assert shown["icon"] == "warning"


def sheet_rows(data, tmp_path, name):
    """The rows LibreOffice Calc makes of the bytes (see spreadsheet_rows)."""
    path = tmp_path / f"{name}.csv"
    path.write_bytes(data)
    return spreadsheet_rows(str(path), str(tmp_path))


@pytest.fixture(scope="module")
def whole_file(wine_server, layout):
    """T021.csv after two real saves: the defaults, then 20 kg and 8 %."""
    winetest.clear_records()
    places = winetest.record_paths()
    with Window() as run:
        calculate(run, layout, how="button")
        save(run, layout, places)
        calculate(run, layout, [(0, SAVES[1][0]), (1, SAVES[1][1])], how="button")
        save(run, layout, places)
        assert run.close() == 0
    data = file_bytes(winetest.record_paths().file)
    winetest.clear_records()
    return data


def cut_points(data):
    """Where a crash may cut the second record: inside its result text,
    just after a CR LF inside it, and just after its opening quote."""
    opening = data.rindex(b",\"") + 2
    first_break = data.index(b"\r\n", opening) + 2
    return {
        "inside the result": opening + len("累积损失".encode()),
        "after a line break inside": first_break,
        "after the opening quote": opening,
    }


@pytest.mark.parametrize("where", ["inside the result", "after a line break inside",
                                   "after the opening quote"])
def test_torn_record_is_closed_and_later_saves_are_whole(where, whole_file, records, window,
                                                         layout, tmp_path):
    earlier = read_csv(whole_file)
    assert earlier[1:] and earlier[1][1:] == DEFAULT_FIELDS
    assert earlier[2][1:] == SECOND_FIELDS
    cut = cut_points(whole_file)[where]
    torn = whole_file[:cut]
    # The cut must fall inside the second record's quoted result.
    assert torn.count(b"\"") % 2 == 1
    write_file(records.file, torn)

    calculate(window, layout, how="button")
    save(window, layout, records)
    save(window, layout, records)
    data = file_bytes(records.file)
    assert data.startswith(torn)

    rows = read_csv(data)
    assert rows[0] == HEADER
    assert rows[1] == earlier[1]
    # The torn record is one short row: its fields up to the cut, the cut
    # one saying so.
    opening = whole_file.rindex(b",\"") + 2
    assert rows[2][:4] == earlier[2][:4]
    assert rows[2][4] == whole_file[opening:cut].decode() + TORN_CELL_MARK
    assert len(rows[2]) == 5
    assert [row[1:] for row in rows[3:]] == [DEFAULT_FIELDS, DEFAULT_FIELDS]
    assert all(STAMP.fullmatch(row[0]) for row in rows[1:])

    # The sheet shows the time stamps as dates; every other cell as Python reads it.
    sheet = sheet_rows(data, tmp_path, "torn")
    assert len(sheet) == len(rows)
    assert sheet[0] == HEADER
    assert [row[1:] for row in sheet[1:]] == [row[1:] for row in as_sheet(rows[1:])]


@pytest.mark.parametrize("earlier", [b"", BOM], ids=["zero bytes", "only the mark"])
def test_file_without_header_gets_mark_and_header(earlier, records, window, layout):
    write_file(records.file, earlier)
    calculate(window, layout, how="button")
    save(window, layout, records)
    data = file_bytes(records.file)
    assert data.startswith(BOM + HEADER_BYTES)
    rows = read_csv(data)
    assert rows[0] == HEADER
    assert len(rows) == 2
    assert rows[1][1:] == DEFAULT_FIELDS


# --- the sync before the user is told ---

# The program's connections to the X server are its stream sockets (the
# Wine server's requests go through pipes).
X_WRITE = re.compile(r"\b(write|writev)\(\d+<UNIX-STREAM:")


def trace_lines(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def last_write_of(lines, path):
    """The index of the traced line of the last write to the file at path."""
    mark = f"{path}>"
    writes = [i for i, line in enumerate(lines)
              if re.search(r"\b(write|pwrite64|writev)\(\d+<", line) and mark in line]
    assert writes, f"no write of {path} traced"
    return writes[-1]


def sync_lines(lines, path):
    """The indexes of the traced lines that sync the file at path."""
    mark = f"{path}>"
    return [i for i, line in enumerate(lines)
            if re.search(r"\b(fsync|fdatasync)\(\d+<", line) and mark in line]


def test_row_is_synced_before_the_window_shows_anything(records, window, layout, tmp_path):
    log = str(tmp_path / "strace.log")
    # Attached to the window's process (wine-run.sh execs Wine there) and all
    # its threads; -yy names each descriptor's file or socket.
    tracer = subprocess.Popen(["strace", "-f", "-yy", "-s", "0", "-o", log,
                               "-e", "trace=write,pwrite64,writev,sendmsg,fsync,fdatasync",
                               "-p", str(window.process.pid)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    try:
        # strace says on its standard error when it has attached.
        attached = tracer.stderr.readline().decode()
        assert "attached" in attached, attached
        calculate(window, layout, how="button")
        window.click_control(layout.ids["save"])
        assert box("已保存") is not None
        assert status_shows(window, layout, "记录已保存：" + records.shown)
    finally:
        tracer.send_signal(signal.SIGINT)
        tracer.wait(timeout=60)
    answer_box("已保存")

    lines = trace_lines(log)
    last_write = last_write_of(lines, records.file)
    syncs = [i for i in sync_lines(lines, records.file) if i > last_write]
    assert syncs, "the record file's last write is not followed by a sync"
    # Anything the window shows goes to the X server: nothing before the sync.
    drawn = [i for i, line in enumerate(lines[last_write:], last_write) if X_WRITE.search(line)]
    assert drawn, "no drawing traced after the save"
    assert syncs[0] < drawn[0], "\n".join(lines[last_write:syncs[0] + 1])


def test_self_test_report_is_synced_before_exit(wine_server, tmp_path):
    report = str(tmp_path / "selftest.txt")
    log = str(tmp_path / "strace.log")
    done = subprocess.run(["strace", "-f", "-yy", "-s", "0", "-o", log,
                           "-e", "trace=write,pwrite64,writev,fsync,fdatasync",
                           winetest.WINE_RUN, winetest.EXE, "--selftest",
                           winetest.windows_path(report)],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    assert done.returncode == 0
    assert file_bytes(report) == winetest.SELF_TEST_REPORT
    lines = trace_lines(log)
    assert any(i > last_write_of(lines, report) for i in sync_lines(lines, report))


# --- saves that fail and say why ---

def test_failed_take_back_says_to_check_the_end(records, open_window, layout):
    write_file(records.file, BOM + HEADER_BYTES)
    run = open_window(TOOL_WINDOW, "builtin", "lost-file")
    calculate(run, layout, how="button")
    failed_save(run, layout, records,
                f"{ADVICE_CHECK_END}（错误代码 {LOST_FILE_ERROR}）")
    # Half the row stayed, as the box warns.
    data = file_bytes(records.file)
    assert data.startswith(BOM + HEADER_BYTES) and len(data) > len(BOM + HEADER_BYTES)


def test_file_stored_in_another_encoding_gets_nothing(records, window, layout):
    gbk = ("时间,工具,体重,脱水程度,结果\r\n"
           "2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,累积损失：750 ml\r\n").encode("gbk")
    write_file(records.file, gbk)
    calculate(window, layout, how="button")
    failed_save(window, layout, records, ADVICE_OTHER_ENCODING)
    assert file_bytes(records.file) == gbk


def test_file_that_refuses_writing_names_the_file(records, window, layout):
    earlier = BOM + HEADER_BYTES
    write_file(records.file, earlier)
    # Read-only as the system enforces it: the tests run as root, whom Wine
    # lets write a file with the read-only attribute, but not an immutable one.
    subprocess.run(["chattr", "+i", records.file], check=True)
    try:
        calculate(window, layout, how="button")
        failed_save(window, layout, records, ADVICE_FILE_LOCKED_DOWN)
    finally:
        subprocess.run(["chattr", "-i", records.file], check=True)
    assert file_bytes(records.file) == earlier


def test_folder_named_like_the_file_names_the_folder(records, window, layout):
    os.makedirs(records.file)
    calculate(window, layout, how="button")
    failed_save(window, layout, records, ADVICE_FOLDER_IN_PLACE)
    assert os.path.isdir(records.file)
