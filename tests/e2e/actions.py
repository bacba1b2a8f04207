"""The window's commands as a person runs them, each with the wait on what
it causes: calculate() waits for a new result, save() for the confirmation
and the bytes it added; and assert_verdict(), the verdict as it is drawn.
Shared by every end-to-end test that calculates or saves, so that all of
them mean the same by it."""

import codecs
import datetime
import os
from types import SimpleNamespace

from expected_texts import SAVED, SAVED_STATUS
from window_driver import answer_box, box, no_box, status_report, status_shows, wait_for


def calculate(window, layout, entries=(), how="F5", expected=None, confirm=False):
    """Types entries ((field index, text) pairs), runs Calculate by key in
    the focused field ("F5", "Return"; the first field when nothing is typed)
    or by its button ("button"), and waits until the result box shows a new
    result: expected when given, else any text but the one shown before.
    Returns the result text. Asking for the result already on show is an
    error of the test: its coming could not be seen."""
    result = layout.ids["result"]
    before = window.text(result)
    if expected is not None and expected == before:
        raise ValueError(f"the result {expected!r} is on show already")
    for index, text in entries:
        window.type_into(layout.field(index), text)
    if how == "button":
        window.click_control(layout.ids["calculate"])
    else:
        if not entries:
            window.focus_on(layout.field(0))
        window.key(how)
    if confirm:
        answer_box("请核对输入", button="yes")
    if expected is None:
        assert wait_for(lambda: window.text(result) not in ("", before)), \
            f"no new result; the box shows {window.text(result)!r}"
    else:
        assert wait_for(lambda: window.text(result) == expected), window.text(result)
    return window.text(result)


def file_bytes(path):
    """The bytes of a file; empty when it does not exist."""
    if not os.path.exists(path):
        return b""
    with open(path, "rb") as f:
        return f.read()


def without_cut_character(data):
    """data less the bytes of a character that a cut left short at its end
    (a power cut inside a Chinese character leaves one or two of its three
    bytes); data itself when it ends otherwise or is no UTF-8 before."""
    decoder = codecs.getincrementaldecoder("utf-8")()
    try:
        decoder.decode(data, final=False)
    except UnicodeDecodeError:
        return data
    return data[:len(data) - len(decoder.getstate()[0])]


def save(window, layout, records, path=None):
    """Clicks Save, checks the confirmation (box, owner, icon, one button)
    and the status line, and closes the box. Returns what the save appended
    to the record file (path, else the built-in tool's) as `added` (after
    the bytes of a character cut short at the file's end, which a save
    drops), and the
    local times just before the click and once the box was up (`before`,
    `after`) that bracket the record's time stamp."""
    path = path or records.file
    kept = file_bytes(path)
    before = datetime.datetime.now().replace(microsecond=0)
    window.click_control(layout.ids["save"])
    assert box("已保存") is not None, "no confirmation of the save"
    after = datetime.datetime.now()
    assert no_box("保存失败")
    shown_path = records.shown[:-len(os.path.basename(records.file))] + os.path.basename(path)
    assert status_shows(window, layout, SAVED_STATUS + shown_path), \
        status_report(window, layout, SAVED_STATUS + shown_path)
    shown = answer_box("已保存")
    assert (shown["text"], shown["owner_is_main"], shown["icon"], shown["buttons"]) == \
        (SAVED, True, "information", 1)
    data = file_bytes(path)
    kept = without_cut_character(kept)
    assert data.startswith(kept), "a save changed the bytes before its row"
    return SimpleNamespace(added=data[len(kept):], before=before, after=after)


def verdict_counts(window, layout):
    """Pixels of the verdict line in each level's colour."""
    return [window.count(layout.boxes["verdict"], colour) for colour in layout.verdict_colours]


def assert_verdict(window, layout, text, level):
    """The verdict line shows text, drawn in the colour of level and in no
    other level's colour."""
    assert window.child_text(layout.boxes["verdict"]) == text
    colour = layout.verdict_colours[level]
    assert wait_for(lambda: window.count(layout.boxes["verdict"], colour) > 50), \
        f"the verdict line is not in the level {level} colour {colour}; pixels in the " \
        f"colours of levels 0 to 3: {verdict_counts(window, layout)}"
    counts = verdict_counts(window, layout)
    others = [n for other, n in enumerate(counts) if other != level]
    assert others == [0, 0, 0], \
        f"the verdict line of level {level} shows other levels' colours; pixels in the " \
        f"colours of levels 0 to 3: {counts}"
