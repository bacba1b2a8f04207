"""The keyboard of a ward PC: Tab and Shift+Tab move between the input
fields and select the text of the field they land on, so that typing
replaces it. Run inside a Wine desktop (see tests/CMakeLists.txt), where
focus and activation behave as on Windows, with real key presses typed in
one go, as a nurse types them without looking at the screen."""

import os

import pytest

from expected_texts import CALCULATED, MILD, MODERATE, SEVERE, fluid_result
from window_driver import answer_box, status_shows, wait_for, xdotool

# The first and second input fields.
W, PCT = 0, 1


def press(*keys):
    """Keys pressed one after another, without waiting between them."""
    xdotool("key", "--delay", 30, *keys)


def keys_of(text):
    """The key names that type text."""
    names = {".": "period", "-": "minus"}
    return [names.get(char, char) for char in text]


def wait_for_result(window, layout, expected):
    assert wait_for(lambda: window.text(layout.ids["result"]) == expected), \
        window.text(layout.ids["result"])


# What is typed into the first field, then the keys pressed in one go, and
# the fields, result and verdict they give.
TYPED = [
    pytest.param("12.5", ["Tab", *keys_of("8"), "Return"], "12.5", "8",
                 fluid_result("1000", "500", "62.5", "1125"), MODERATE, id="12.5 Tab 8"),
    pytest.param("3.5", ["Tab", *keys_of("10"), "Return"], "3.5", "10",
                 fluid_result("350", "175", "21.9", "350"), SEVERE, id="3.5 Tab 10"),
    pytest.param("9", ["Tab", *keys_of("6"), "shift+Tab", *keys_of("20"), "Return"], "20", "6",
                 fluid_result("1200", "600", "75.0", "1500"), MODERATE,
                 id="9 Tab 6 Shift+Tab 20"),
    # Round the ends: Tab from the last field to the first, Shift+Tab from
    # the first to the last.
    pytest.param("4", ["Tab", "Tab", *keys_of("12"), "Return"], "12", "5",
                 fluid_result("600", "300", "37.5", "1100"), MILD, id="Tab round to the first"),
    pytest.param("16", ["shift+Tab", *keys_of("7"), "Return"], "16", "7",
                 fluid_result("1120", "560", "70.0", "1300"), MODERATE,
                 id="Shift+Tab round to the last"),
]


@pytest.mark.parametrize("first, keys, weight, degree, result, verdict", TYPED)
def test_tab_moves_between_the_fields(window, layout, first, keys, weight, degree, result,
                                      verdict):
    window.type_into(layout.field(W), first)
    window.key(*keys, into=layout.field(W))
    wait_for_result(window, layout, result)
    assert window.text(layout.field(W)) == weight
    assert window.text(layout.field(PCT)) == degree, "a field took a tab or lost a key"
    assert window.child_text(layout.boxes["verdict"]) == verdict
    assert status_shows(window, layout, CALCULATED)


@pytest.mark.parametrize("key, lands_on", [("Tab", PCT), ("shift+Tab", PCT)],
                         ids=["Tab", "Shift+Tab"])
def test_tab_selects_the_whole_text(window, layout, key, lands_on):
    """The field landed on has the focus with its whole text selected."""
    window.type_into(layout.field(PCT), "12.5")
    window.type_into(layout.field(W), "30")
    window.key(key, into=layout.field(W))
    field = layout.field(lands_on)
    assert wait_for(lambda: window.focus() == str(field)), window.focus()
    assert window.selection(field) == (0, 4)
    assert window.text(field) == "12.5"
    assert window.text(layout.field(W)) == "30"


def test_tab_after_a_calculation_goes_to_the_first_field(window, layout):
    """After Calculate the focus is on the window itself; Tab brings it to
    the first field, its text selected, and typing replaces it."""
    window.focus_on(layout.field(W))
    window.key("F5")
    wait_for_result(window, layout, fluid_result("750", "375", "46.9", "1250"))
    assert wait_for(lambda: window.focus() == "main")
    # The window itself takes the keys: Window.key refuses to send them there.
    press("Tab", *keys_of("12"), "Tab", *keys_of("5"), "Return")
    wait_for_result(window, layout, fluid_result("600", "300", "37.5", "1100"))
    assert window.text(layout.field(W)) == "12"


def test_focus_comes_back_after_a_refusal(window, layout):
    """In a Wine desktop, as on Windows, the refused field has the focus once
    the box is closed by Enter: typing at once replaces it, Tab goes on."""
    window.type_into(layout.field(W), "0")
    window.key("F5", into=layout.field(W))
    box = answer_box("输入有误", button="ok")
    assert box["text"].startswith("第 1 项“体重”")
    assert wait_for(lambda: window.focus() == str(layout.field(W))), window.focus()
    press(*keys_of("12.5"), "Tab", *keys_of("8"), "Return")
    wait_for_result(window, layout, fluid_result("1000", "500", "62.5", "1125"))
    assert window.child_text(layout.boxes["verdict"]) == MODERATE



def test_runs_inside_the_desktop(window):
    """The window is centred on the Wine desktop of this session's size, not
    on the larger test display: the keys above went through the desktop."""
    width, height = (int(n) for n in os.environ["TELM_WINE_DESKTOP"].split("x"))
    x, y, outer_width, outer_height = window.refresh()["window"]
    assert (x, y) == ((width - outer_width) // 2, (height - outer_height) // 2)
