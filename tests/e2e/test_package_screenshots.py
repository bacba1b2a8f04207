"""Takes the user guide's screenshots of the real window, driven by keys and
clicks as a clinician would, so that the guide always shows the current
program. The pictures go to guide/shots/ in the build tree, where the
package step (cmake/make-package.cmake) embeds them into the guide."""

import os
import struct

import pytest

from expected_texts import MILD, PLACEHOLDER, QUESTION, QUESTION_150_KG, SEVERE
from winetest import BUILD_DIR
from window_driver import answer_box, box, status_shows, wait_for

SHOTS = os.path.join(BUILD_DIR, "guide", "shots")

# The result box for weight 15 kg, typed out from the tool's formulas.
MILD_RESULT = ("累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
               "前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n")
SEVERE_RESULT = ("累积损失：1800 ml\r\n前 8 小时：900 ml\r\n"
                 "前 8 小时速度：112.5 ml/h\r\n每日维持量：1250 ml\r\n")


@pytest.fixture(scope="module")
def shots():
    os.makedirs(SHOTS, exist_ok=True)
    for old in os.listdir(SHOTS):
        os.remove(os.path.join(SHOTS, old))
    return SHOTS


def shoot(window, layout, name):
    """Saves what the screen shows of the window's client area as a PNG (no
    caption: without a window manager X draws none) and checks it."""
    path = os.path.join(SHOTS, name)
    window.screenshot(path, area="client")
    with open(path, "rb") as f:
        header = f.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", name
    # The client area has its fixed size.
    assert struct.unpack(">II", header[16:24]) == tuple(layout.boxes["client"][2:]), name


# One window through the four pictures: the guide tells this story in order.
def test_guide_screenshots(shots, window, layout):
    verdict = layout.boxes["verdict"]
    assert window.child_text(verdict) == PLACEHOLDER
    assert status_shows(window, layout, "就绪：填写参数后按 F5 或点击“计算”")
    shoot(window, layout, "main-window.png")

    # The defaults (15 kg, 5 %) and F5 in the weight field.
    window.focus_on(layout.field(0))
    window.key("F5")
    assert wait_for(lambda: window.text(layout.ids["result"]) == MILD_RESULT), \
        window.text(layout.ids["result"])
    assert window.child_text(verdict) == MILD
    assert wait_for(lambda: window.count(verdict, layout.verdict_colours[1]) > 50)
    shoot(window, layout, "result-mild.png")

    # 12 % typed into the second field, then Enter.
    window.type_into(layout.field(1), "12")
    window.key("Return")
    assert wait_for(lambda: window.text(layout.ids["result"]) == SEVERE_RESULT), \
        window.text(layout.ids["result"])
    assert window.child_text(verdict) == SEVERE
    assert wait_for(lambda: window.count(verdict, layout.verdict_colours[3]) > 50)
    shoot(window, layout, "result-severe.png")

    # A ten-fold slip: 150 typed for 15.0 kg, then F5. The box stands over
    # the client area, where the picture takes it.
    window.type_into(layout.field(0), "150")
    window.key("F5")
    shown = box(QUESTION)
    assert shown is not None and shown["text"] == QUESTION_150_KG
    client_x, client_y, client_width, client_height = window.refresh()["client"]
    x, y, width, height = shown["rect"]
    assert client_x <= x and x + width <= client_x + client_width
    assert client_y <= y and y + height <= client_y + client_height
    shoot(window, layout, "check-input.png")
    answer_box(QUESTION, button="no")
    assert wait_for(lambda: window.focus() == str(layout.field(0)))

    assert window.close() == 0
