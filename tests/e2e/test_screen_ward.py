"""The window on the wards' 1366 x 768 monitor, whose taskbar leaves a work
area of 1366 x 728 (the session's display and work area, tests/CMakeLists.txt):
the whole window, its status line included, inside the work area, the
layout shrunk by one scale, and a long record path in the status line with
its drive and file name in sight."""

import os

import pytest

import winetest
import window_layout_expected as expected
from actions import calculate
from expected_texts import DEFAULT_RESULT, READY, SAVED_STATUS
from window_driver import Window, answer_box, box, status_form, status_shows, wait_for

# The screen and work area the session announces, typed from its settings.
SCREEN = [1366, 768]
WORK_AREA = [0, 0, 1366, 728]


@pytest.fixture(scope="module")
def started(wine_server):
    with Window() as window:
        yield window


def settled(window):
    """The window's layout once its client area has the size of its scale
    (Wine reports the frame a moment late now and then)."""
    def size_matches():
        info = window.refresh()
        _, _, width, height = info["window"]
        frame = [width - info["client"][2], height - info["client"][3]]
        scale = expected.scale_of(info["dpi"], info["monitor_work_area"], frame)
        return info["client"][2:] == [expected.scale_pixels(expected.CLIENT_WIDTH, scale),
                                      expected.scale_pixels(expected.CLIENT_HEIGHT, scale)]
    assert wait_for(size_matches), f"the client area is {window.info['client']}"
    info = window.info
    frame = [info["window"][2] - info["client"][2], info["window"][3] - info["client"][3]]
    return info, expected.scale_of(info["dpi"], info["monitor_work_area"], frame)


def inside(inner, outer):
    x, y, width, height = inner
    left, top, outer_width, outer_height = outer
    return left <= x and top <= y and x + width <= left + outer_width and \
        y + height <= top + outer_height


def test_the_session_announces_the_taskbar(started):
    """Wine takes the work area from the display, so the window below sees
    the taskbar a ward's Windows has."""
    info = started.refresh()
    assert (info["screen"], info["work_area"], info["monitor_work_area"], info["dpi"]) == \
        (SCREEN, WORK_AREA, WORK_AREA, 96)


def test_whole_window_in_the_work_area(started):
    info, _ = settled(started)
    assert inside(info["window"], info["monitor_work_area"]), \
        f"the window {info['window']} reaches past the work area {info['monitor_work_area']}"


def test_shrunk_to_fit(started):
    info, scale = settled(started)
    assert expected.MIN_SCALE <= scale < 1
    # The frame takes the rest of the work area's height.
    assert info["window"][3] == WORK_AREA[3]


def test_centred_in_the_work_area(started):
    info, _ = settled(started)
    x, y, width, height = info["window"]
    left, top, area_width, area_height = info["monitor_work_area"]
    assert [x, y] == [left + (area_width - width) // 2, top + (area_height - height) // 2]


def test_status_line_and_buttons_on_screen(started):
    info, scale = settled(started)
    layout, _ = expected.scaled(scale)
    for name in ("status", "bottom_bar", "calculate_button", "about_button"):
        x, y, width, height = layout.boxes[name]
        on_screen = [info["client"][0] + x, info["client"][1] + y, width, height]
        assert inside(on_screen, info["monitor_work_area"]), f"the {name} is under the taskbar"


@pytest.mark.parametrize("index", range(len(expected.CONTROLS)),
                         ids=[control[0] for control in expected.CONTROLS])
def test_control_at_scale(started, index):
    """Each control stands at the design's place times the scale."""
    _, scale = settled(started)
    _, controls = expected.scaled(scale)
    name, kind, control_id, box_, text, _, _, _ = controls[index]
    child = started.info["children"][index]
    assert (child["class"], child["id"], child["text"]) == (kind, control_id, text), name
    assert child["rect"] == list(box_), f"{name} stands at {child['rect']}, not {list(box_)}"


def test_status_line_at_scale(started):
    _, scale = settled(started)
    layout, _ = expected.scaled(scale)
    assert status_shows(started, layout, READY)


# --- a long record path ---

# A ward PC's user: a long account name, so a long local application-data
# folder. Wine's shell takes the folder from the user's shell folders.
LONG_USER = "zhang.wei.paediatric-intensive-care-unit.night-shift"
SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"


@pytest.fixture
def long_local_appdata(wine_server):
    """The user's local application-data folder under LONG_USER, for this
    test only; returns the record file as the program names it."""
    shown_folder = "C:\\users\\" + LONG_USER + "\\AppData\\Local"
    os.makedirs(os.path.join(winetest.PREFIX, "drive_c", "users", LONG_USER, "AppData", "Local"),
                exist_ok=True)
    winetest.wine("reg", "add", SHELL_FOLDERS, "/v", "Local AppData", "/t", "REG_EXPAND_SZ",
                  "/d", shown_folder, "/f", check=True)
    try:
        yield shown_folder + "\\TelmMedSuite\\records\\T021.csv"
    finally:
        winetest.wine("reg", "add", SHELL_FOLDERS, "/v", "Local AppData", "/t", "REG_EXPAND_SZ",
                      "/d", "%USERPROFILE%\\AppData\\Local", "/f", check=True)


def test_long_record_path_keeps_drive_and_file_name(open_window, long_local_appdata, artifacts):
    window = open_window()
    _, scale = settled(window)
    layout, _ = expected.scaled(scale)
    calculate(window, layout, expected=DEFAULT_RESULT)
    window.click_control(layout.ids["save"])
    assert box("已保存") is not None
    status = SAVED_STATUS + long_local_appdata
    shown = status_form(window, layout, status)
    # Too long whole: the path's middle gives way, its ends stay.
    assert shown != status
    assert shown.startswith(SAVED_STATUS + "C:\\…\\") and shown.endswith("\\T021.csv"), shown
    assert status_shows(window, layout, status), f"the status line does not show {shown!r}"
    window.screenshot(os.path.join(artifacts, "ward-monitor-long-path.png"))
    answer_box("已保存")
