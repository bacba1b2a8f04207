"""A window moved to a monitor of another DPI (WM_DPICHANGED, which Wine
never sends: the test tool window sends it to itself once shown) lays
itself out anew at the scale of that DPI, in the rectangle Windows
suggests, its client area exactly the design's times the scale."""

import pytest

import window_layout_expected as expected
from window_driver import TOOL_WINDOW, wait_for

# The suggested rectangle's top left; far from where the window opens.
SUGGESTED = [0, 10]


@pytest.mark.parametrize("dpi", [120, 144, 96])
def test_relaid_at_the_new_dpi(open_window, dpi):
    window = open_window(TOOL_WINDOW, "builtin", "dpi-change", str(dpi), *map(str, SUGGESTED))
    assert wait_for(lambda: window.refresh()["window"][:2] == SUGGESTED), window.info["window"]

    def at_scale():
        info = window.refresh()
        frame = [info["window"][2] - info["client"][2], info["window"][3] - info["client"][3]]
        window.scale = expected.scale_of(dpi, info["monitor_work_area"], frame)
        return info["client"][2:] == [expected.scale_pixels(expected.CLIENT_WIDTH, window.scale),
                                      expected.scale_pixels(expected.CLIENT_HEIGHT, window.scale)]
    assert wait_for(at_scale), f"the client area is {window.info['client']}"
    assert window.scale <= dpi / 96
    layout, controls = expected.scaled(window.scale)
    children = window.info["children"]
    for (name, kind, control_id, box, text, _, _, _), child in zip(controls, children):
        assert (child["class"], child["id"], child["text"]) == (kind, control_id, text), name
        assert child["rect"] == list(box), f"{name} stands at {child['rect']}, not {list(box)}"
    colours = expected.COLOURS
    label = controls[0]
    # The controls stand where they should before they have painted there.
    assert wait_for(lambda: window.wrapped_mismatch(
        label[3], layout.fonts["label"], expected.RIGHT, colours["muted_text"], colours["white"],
        label[4]) == 0), "the input label is not drawn in the label font at the new scale"
    title = expected.PAINTED_TEXTS[0]
    assert wait_for(lambda: window.text_mismatch(
        expected.scale_box(title[1], window.scale), layout.fonts["title"], 0, colours["white"],
        colours["header"], title[6]) == 0), "the title is not painted in the title font at the new scale"
