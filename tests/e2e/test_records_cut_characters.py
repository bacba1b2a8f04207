"""A record file that a power cut left inside a Chinese character, saved to
once more through the real window under Wine: the bytes of the cut
character go, the file is strict UTF-8 again, and Python's csv module (strict
utf-8-sig) and LibreOffice Calc read every record with the new one last. A
header cut short, in a file that had rows or in a new one, is made whole; a
file stored anew without its mark is appended to, not refused."""

import codecs
import csv
import io
import os

import pytest

import winetest
from actions import calculate, file_bytes, save
from expected_texts import TORN_CELL_MARK
from test_records_csv import SAVES, as_sheet, spreadsheet_rows
from window_driver import Window

BOM = b"\xef\xbb\xbf"
HEADER = ["时间", "工具", "体重", "脱水程度", "结果"]
HEADER_BYTES = "时间,工具,体重,脱水程度,结果\r\n".encode()
# The defaults (15 kg, 5 %) as a record holds them after its time stamp.
DEFAULT_FIELDS = ["Varnel"] + SAVES[0][2]


@pytest.fixture(scope="module")
def saved_file(wine_server, layout):
    """T021.csv after two real saves: the defaults, then 20 kg and 8 %."""
    winetest.clear_records()
    paths = winetest.record_paths()
    with Window() as run:
        calculate(run, layout)
        save(run, layout, paths)
        calculate(run, layout, [(0, SAVES[1][0]), (1, SAVES[1][1])])
        save(run, layout, paths)
        assert run.close() == 0
    data = file_bytes(paths.file)
    winetest.clear_records()
    return data


def strict_rows(data):
    """Rows as Python's csv module reads the file, decoded strictly."""
    text = data.decode("utf-8-sig", errors="strict")
    return list(csv.reader(io.StringIO(text, newline="")))


def inside(data, character, occurrence=0, keep=1):
    """The offset keep bytes into the given occurrence of character."""
    at = -1
    for _ in range(occurrence + 1):
        at = data.index(character.encode(), at + 1)
    return at + keep


def cases(saved):
    """(name, bytes left by the cut, what the rows before the new one must be)."""
    opening = saved.rindex(b",\"") + 2  # the second record's quoted result
    in_result = inside(saved, "损", saved[:opening].count("损".encode()), keep=2)
    earlier = strict_rows(saved)
    torn_second = earlier[2][:4] + [saved[opening:in_result - 2].decode() + TORN_CELL_MARK]
    without_mark = saved[len(BOM):]
    return [
        ("inside 体 of the header", saved[:inside(saved, "体", keep=1)], [HEADER]),
        ("inside 重 of the header", saved[:inside(saved, "重", keep=2)], [HEADER]),
        ("inside the quoted result", saved[:in_result], earlier[:2] + [torn_second]),
        ("inside the result, no mark", without_mark[:in_result - len(BOM)],
         earlier[:2] + [torn_second]),
    ]


# A file cut inside its header is a new file cut inside its first write.
CASE_NAMES = ["inside 体 of the header", "inside 重 of the header", "inside the quoted result",
              "inside the result, no mark"]


@pytest.mark.parametrize("name", CASE_NAMES)
def test_one_save_after_a_cut_character_reads_whole(name, saved_file, records, window, layout,
                                                    tmp_path):
    torn, rows_before = {n: (t, r) for n, t, r in cases(saved_file)}[name]
    # The cut falls inside a character: the torn bytes are no UTF-8.
    with pytest.raises(UnicodeDecodeError):
        torn.decode("utf-8-sig")
    decoder = codecs.getincrementaldecoder("utf-8")()
    decoder.decode(torn, final=False)
    cut_bytes = len(decoder.getstate()[0])
    assert cut_bytes in (1, 2)
    os.makedirs(records.folder, exist_ok=True)
    with open(records.file, "wb") as f:
        f.write(torn)

    calculate(window, layout)
    save(window, layout, records)
    data = file_bytes(records.file)
    # Only the cut character's bytes went: everything before it is as it was.
    assert data.startswith(torn[:len(torn) - cut_bytes])

    rows = strict_rows(data)
    assert rows[:-1] == rows_before
    assert rows[-1][1:] == DEFAULT_FIELDS

    # LibreOffice Calc shows the same records (time stamps as dates), the
    # new one last.
    path = tmp_path / "T021.csv"
    path.write_bytes(data)
    sheet = spreadsheet_rows(str(path), str(tmp_path))
    assert len(sheet) == len(rows)
    assert sheet[0] == rows[0]
    assert [row[1:] for row in sheet[1:]] == [row[1:] for row in as_sheet(rows[1:])]
