"""Two instances of the real exe saving into the same record file at the same
moment, many times each: the file keeps one header and only whole rows."""

import re

from actions import calculate, file_bytes
from test_records import BOM, HEADER, ROW_DEFAULTS, STAMP, helper

ROUNDS = 25

# The second instance calculates weight 20 kg and 8 %.
ROW_OTHER = ("Varnel,体重=20,脱水程度=8,"
             "\"累积损失：1600 ml\r\n"
             "前 8 小时：800 ml\r\n"
             "前 8 小时速度：100.0 ml/h\r\n"
             "每日维持量：1500 ml\r\n"
             "\"\r\n").encode()


def test_two_instances_save_at_once(open_window, layout, records):
    first = open_window()
    calculate(first, layout, how="button")
    second = open_window()
    calculate(second, layout, [(0, "20"), (1, "8")], how="button")

    # Both Save buttons clicked at once, round after round.
    saved = helper("save-all", str(ROUNDS), timeout=400)
    assert saved.returncode == 0, saved.stderr.decode(errors="replace")
    assert saved.stdout == f"2 windows saved {ROUNDS} times each".encode()
    second.close()
    first.close()

    data = file_bytes(records.file)
    lead = BOM + HEADER
    assert data[:len(lead)] == lead  # one mark and one header
    record = re.compile(STAMP + b"," + b"(" + re.escape(ROW_DEFAULTS) + b"|" +
                        re.escape(ROW_OTHER) + b")")
    counts = {ROW_DEFAULTS: 0, ROW_OTHER: 0}
    position = len(lead)
    while position < len(data):
        match = record.match(data, position)
        assert match, f"not a whole row: {data[position:position + 300]!r}"
        counts[match.group(7)] += 1
        position = match.end()
    assert counts[ROW_DEFAULTS] == ROUNDS  # rows of the first instance
    assert counts[ROW_OTHER] == ROUNDS  # rows of the second instance
