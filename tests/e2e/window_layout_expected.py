"""The main window as it must look, typed out once by hand from the window's
design tables: every control's place, class, id and font, every painted box
with its colour, every font's face, height and weight, every colour. The
tests hold the window to these numbers, never to the program's own
constants, so a control moved by one pixel or two colours swapped fails a
test named after what moved.

Boxes are (x, y, width, height) in client pixels. The painting is designed
as boxes {left, top, right, bottom}; ltrb() turns them into this form."""

import math
from types import SimpleNamespace

from expected_texts import PLACEHOLDER


def ltrb(left, top, right, bottom):
    """A box given by its edges as (x, y, width, height)."""
    return (left, top, right - left, bottom - top)


# The client area; R and B of the painting.
CLIENT_WIDTH, CLIENT_HEIGHT = 1020, 720
R, B = CLIENT_WIDTH, CLIENT_HEIGHT

# Fonts: face, height in pixels (made with its negative), weight.
UI = "Microsoft YaHei UI"
FONTS = {
    "title": (UI, 27, 700),
    "heading": (UI, 14, 400),
    "label": (UI, 14, 400),
    "input": (UI, 15, 400),
    "verdict": (UI, 21, 700),
    "result": ("Consolas", 15, 400),
    "button": (UI, 15, 400),
    "small": (UI, 12, 400),
}

# Colours as "RRGGBB".
COLOURS = {
    "background": "F4F7F9",         # (244,247,249)
    "header": "006C96",             # (0,108,150): header band, panel headings
    "accent": "0084B0",             # (0,132,176)
    "white": "FFFFFF",              # title, panels, controls, primary caption
    "subtitle": "D6ECF6",           # (214,236,246)
    "web_address": "BEDCEB",        # (190,220,235)
    "panel_outline": "DAE2E8",      # (218,226,232)
    "heading_rule": "E4EAEE",       # (228,234,238)
    "bottom_bar": "ECF1F4",         # (236,241,244)
    "muted_text": "78848E",         # (120,132,142): status, labels, units, reference
    "body_text": "2C3842",          # (44,56,66): fields, result, hint, secondary captions
    "primary_fill": "007AA8",       # (0,122,168)
    "primary_pressed": "00648A",    # (0,100,138)
    "primary_outline": "006A94",    # (0,106,148)
    "secondary_fill": "FFFFFF",
    "secondary_pressed": "E2EAF0",  # (226,234,240)
    "secondary_outline": "CED8E0",  # (206,216,224)
    "verdict_0": "008060",          # (0,128,96): level 0 and any other
    "verdict_1": "B08400",          # (176,132,0)
    "verdict_2": "D66C00",          # (214,108,0)
    "verdict_3": "BE1E2D",          # (190,30,45)
}

# The verdict line's ink by level 0 to 3.
VERDICT_COLOURS = [COLOURS[f"verdict_{level}"] for level in range(4)]

IDS = {"calculate": 1001, "save": 1002, "copy": 1003, "reset": 1004, "about": 1005,
       "input_first": 2000, "result": 3000}

# Input row i stands at y = FIRST_ROW_Y + ROW_PITCH * i; its parts are
# placed from there (x, y offset, width, height).
FIRST_ROW_Y, ROW_PITCH = 150, 34
ROW_PARTS = {
    "row_label": (24, 1, 184, 22),
    "row_field": (216, -4, 152, 27),
    "row_unit": (374, 0, 78, 22),
}

# Every named place a test looks at.
BOXES = {
    "client": (0, 0, CLIENT_WIDTH, CLIENT_HEIGHT),
    # the painting
    "header_band": ltrb(0, 0, R, 88),
    "accent_stripe": ltrb(0, 0, 8, 88),
    "title": ltrb(26, 12, 726, 50),
    "subtitle": ltrb(28, 48, 748, 76),
    "web_address": ltrb(R - 240, 8, R - 26, 34),
    "input_panel": ltrb(20, 96, 460, 648),
    "result_panel": ltrb(476, 96, 1000, 648),
    "input_heading": ltrb(36, 104, 336, 134),
    "result_heading": ltrb(492, 104, 792, 134),
    "input_heading_rule": ltrb(36, 133, 444, 134),
    "result_heading_rule": ltrb(492, 133, 984, 134),
    "bottom_bar": ltrb(0, 660, R, 720),
    "status": ltrb(740, 704, 1004, 720),
    # the controls of the result panel and the buttons
    "verdict": (492, 142, 492, 46),
    "result": (492, 196, 492, 232),
    "hint": (492, 444, 492, 120),
    "reference": (492, 576, 492, 56),
    "calculate_button": (20, 668, 152, 40),
    "save_button": (184, 668, 132, 40),
    "copy_button": (328, 668, 132, 40),
    "reset_button": (472, 668, 132, 40),
    "about_button": (616, 668, 110, 40),
    **ROW_PARTS,
}


def row(part, index):
    """The box of part ("row_label", "row_field", "row_unit") of input row index."""
    x, dy, width, height = ROW_PARTS[part]
    return (x, FIRST_ROW_Y + ROW_PITCH * index + dy, width, height)


def field(index):
    """The control id of input field index."""
    return IDS["input_first"] + index


# Style bits each control must have.
SS_RIGHT, ES_MULTILINE, ES_AUTOVSCROLL, ES_AUTOHSCROLL = 0x2, 0x4, 0x40, 0x80
ES_READONLY, BS_OWNERDRAW, WS_VSCROLL = 0x800, 0xB, 0x200000
SS_TYPE_MASK, BS_TYPE_MASK = 0x1F, 0xF
RESULT_STYLE = WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY

HINT = "先扩容后补累积；监测尿量、心率、毛细血管充盈时间。"
REFERENCE = "参考依据：儿童脱水补液：1% 脱水≈10ml/kg，前 8 小时补半量，后 16 小时补余量"

# The built-in tool's window: its controls in the order they are made.
# Name, class, id, box, text, style bits, font (None: the button has none;
# its caption is drawn with the button font), ink of a static's text.
CONTROLS = [
    ("体重 label", "Static", 0, row("row_label", 0), "体重", SS_RIGHT, "label", "muted_text"),
    ("体重 field", "Edit", 2000, row("row_field", 0), "15", ES_AUTOHSCROLL, "input", None),
    ("体重 unit", "Static", 0, row("row_unit", 0), "kg", 0, "small", "muted_text"),
    ("脱水程度 label", "Static", 0, row("row_label", 1), "脱水程度", SS_RIGHT, "label",
     "muted_text"),
    ("脱水程度 field", "Edit", 2001, row("row_field", 1), "5", ES_AUTOHSCROLL, "input", None),
    ("脱水程度 unit", "Static", 0, row("row_unit", 1), "%", 0, "small", "muted_text"),
    ("verdict line", "Static", 0, BOXES["verdict"], PLACEHOLDER, 0, "verdict", "verdict_0"),
    ("result box", "Edit", 3000, BOXES["result"], "", RESULT_STYLE, "result", None),
    ("hint", "Static", 0, BOXES["hint"], HINT, 0, "small", "body_text"),
    ("reference line", "Static", 0, BOXES["reference"], REFERENCE, 0, "small", "muted_text"),
    ("Calculate button", "Button", 1001, BOXES["calculate_button"], "计算 (F5)", BS_OWNERDRAW,
     None, None),
    ("Save button", "Button", 1002, BOXES["save_button"], "保存记录", BS_OWNERDRAW, None, None),
    ("Copy button", "Button", 1003, BOXES["copy_button"], "复制结果", BS_OWNERDRAW, None, None),
    ("Reset button", "Button", 1004, BOXES["reset_button"], "清空重填", BS_OWNERDRAW, None,
     None),
    ("About button", "Button", 1005, BOXES["about_button"], "关于", BS_OWNERDRAW, None, None),
]



def control(name):
    """The row of CONTROLS named name."""
    return next(row for row in CONTROLS if row[0] == name)


# The buttons as drawn: name, box, fill, outline, caption ink.
BUTTONS = [
    ("Calculate", BOXES["calculate_button"], "primary_fill", "primary_outline", "white",
     "计算 (F5)"),
    ("Save", BOXES["save_button"], "secondary_fill", "secondary_outline", "body_text", "保存记录"),
    ("Copy", BOXES["copy_button"], "secondary_fill", "secondary_outline", "body_text", "复制结果"),
    ("Reset", BOXES["reset_button"], "secondary_fill", "secondary_outline", "body_text",
     "清空重填"),
    ("About", BOXES["about_button"], "secondary_fill", "secondary_outline", "body_text", "关于"),
]


def _fill_edges(name, box, colour, outside):
    """Probes of a filled box: its four corner pixels in colour, and the
    pixels just past each edge in outside (a dict by side; a side left out
    is not probed), so that a move or a size change by one pixel shows."""
    x, y, width, height = box
    right, bottom = x + width - 1, y + height - 1
    probes = [(f"{name}, top left corner", (x, y), colour),
              (f"{name}, top right corner", (right, y), colour),
              (f"{name}, bottom left corner", (x, bottom), colour),
              (f"{name}, bottom right corner", (right, bottom), colour)]
    past = {"left": (x - 1, y + height // 2), "right": (right + 1, y + height // 2),
            "top": (x + width // 2, y - 1), "bottom": (x + width // 2, bottom + 1)}
    probes += [(f"{name}, past its {side} edge", past[side], outside[side]) for side in outside]
    return probes


def _panel(name, box):
    """A panel: its one-pixel outline at all four sides, white just inside,
    the window background just outside."""
    x, y, width, height = box
    right, bottom = x + width - 1, y + height - 1
    middle_x, middle_y = x + width // 2, y + height // 2
    return [(f"{name} outline, left", (x, middle_y), "panel_outline"),
            (f"{name} outline, right", (right, middle_y), "panel_outline"),
            (f"{name} outline, top", (middle_x, y), "panel_outline"),
            (f"{name} outline, bottom", (middle_x, bottom), "panel_outline"),
            (f"{name} fill, inside the top left corner", (x + 1, y + 1), "white"),
            (f"{name} fill, inside the bottom right corner", (right - 1, bottom - 1), "white"),
            (f"{name}, past its left edge", (x - 1, middle_y), "background"),
            (f"{name}, past its right edge", (right + 1, middle_y), "background"),
            (f"{name}, past its top edge", (middle_x, y - 1), "background"),
            (f"{name}, past its bottom edge", (middle_x, bottom + 1), "background")]


def _rule(name, box):
    """A one-pixel rule on a white panel: its ends in the rule's colour,
    white just past each end and above and below it."""
    x, y, width, _ = box
    right = x + width - 1
    return [(f"{name}, left end", (x, y), "heading_rule"),
            (f"{name}, right end", (right, y), "heading_rule"),
            (f"{name}, past its left end", (x - 1, y), "white"),
            (f"{name}, past its right end", (right + 1, y), "white"),
            (f"{name}, below it", (x + width // 2, y + 1), "white")]


def _button(name, box, fill, outline):
    """A button: its outline at the corners, its fill just inside, the
    bottom bar just outside."""
    x, y, width, height = box
    right, bottom = x + width - 1, y + height - 1
    return [(f"{name} button outline, top left", (x, y), outline),
            (f"{name} button outline, bottom right", (right, bottom), outline),
            (f"{name} button fill, inside the top left corner", (x + 1, y + 1), fill),
            (f"{name} button fill, inside the bottom right corner", (right - 1, bottom - 1),
             fill),
            (f"{name} button, past its left edge", (x - 1, y + height // 2), "bottom_bar"),
            (f"{name} button, past its right edge", (right + 1, y + height // 2), "bottom_bar")]


# Pixels of the painting as the window opens: what, where (client point),
# colour name. Each box is probed at its edges.
PAINTED = (
    # The background shows between the header, the panels and the bottom bar.
    [("background between header and left panel", (10, 92), "background"),
     ("background between the panels", (468, 370), "background"),
     ("background right of the right panel", (1010, 370), "background"),
     ("background between the panels and the bottom bar", (240, 654), "background")]
    # The header band from the accent stripe to the right edge, 88 high.
    + [("header band, right of the accent stripe", (8, 87), "header"),
       ("header band, top right corner", (R - 1, 0), "header"),
       ("header band, bottom right corner", (R - 1, 87), "header"),
       ("header band, past its bottom edge", (R - 1, 88), "background")]
    + _fill_edges("accent stripe", BOXES["accent_stripe"], "accent",
                  {"right": "header", "bottom": "background"})
    + _panel("left panel", BOXES["input_panel"])
    + _panel("right panel", BOXES["result_panel"])
    + _rule("rule under the left heading", BOXES["input_heading_rule"])
    + _rule("rule under the right heading", BOXES["result_heading_rule"])
    + _fill_edges("bottom bar", ltrb(0, 660, R, 720), "bottom_bar", {"top": "background"})
    + [probe for name, box, fill, outline, _, _ in BUTTONS
       for probe in _button(name, box, fill, outline)]
)

# Texts painted onto the window: what, box, font, extra DrawTextW flags
# (DT_RIGHT 0x2), ink, paper, text.
RIGHT = 0x2
CENTRE = 0x1
PAINTED_TEXTS = [
    ("title", BOXES["title"], "title", 0, "white", "header", "Varnel"),
    ("subtitle", BOXES["subtitle"], "heading", 0, "subtitle", "header",
     "儿科  ·  累积损失、维持量与首批补液"),
    ("web address", BOXES["web_address"], "small", RIGHT, "web_address", "header",
     "www.telmmedsuite.example"),
    ("left heading", BOXES["input_heading"], "heading", 0, "header", "white", "输入参数"),
    ("right heading", BOXES["result_heading"], "heading", 0, "header", "white", "计算结果"),
] + [
    # A caption is centred in the button; the box inside the outline has
    # the same centre.
    (f"{name} button caption", (x + 1, y + 1, width - 2, height - 2), "button", CENTRE, ink,
     fill, caption)
    for name, (x, y, width, height), fill, _, ink, caption in BUTTONS
]


def font(name):
    """A font of FONTS as the tests pass it on: face, height, weight."""
    face, height, weight = FONTS[name]
    return {"face": face, "height": height, "weight": weight}


# What the tests take as `layout` (conftest.py): the tables above by name.
LAYOUT = SimpleNamespace(
    boxes=BOXES,
    colours=COLOURS,
    verdict_colours=VERDICT_COLOURS,
    fonts={name: font(name) for name in FONTS},
    ids=IDS,
    row=row,
    field=field,
)


# --- the layout on a monitor of another DPI or size ---
# The window multiplies every number above by one scale s: the monitor's DPI
# / 96, made smaller where the framed window would not fit the work area,
# never below 0.8. Each edge of a box is rounded once (halves up), so boxes
# that touch keep touching, and a box at least one pixel wide or high stays so.
MIN_SCALE = 0.8


def scale_of(dpi, work_area, frame):
    """The scale for a work area (x, y, width, height) and what the frame
    adds to the client (width, height) at dpi."""
    return max(MIN_SCALE, min(dpi / 96, (work_area[2] - frame[0]) / CLIENT_WIDTH,
                              (work_area[3] - frame[1]) / CLIENT_HEIGHT))


def scale_pixels(pixels, scale):
    return math.floor(pixels * scale + 0.5)


def scale_box(box, scale):
    x, y, width, height = box
    left, top = scale_pixels(x, scale), scale_pixels(y, scale)
    scaled_width = scale_pixels(x + width, scale) - left
    scaled_height = scale_pixels(y + height, scale) - top
    return (left, top, max(scaled_width, 1 if width > 0 else 0),
            max(scaled_height, 1 if height > 0 else 0))


def scaled(scale):
    """The layout (as LAYOUT) and the controls (as CONTROLS) at scale."""
    def scaled_row(part, index):
        return scale_box(row(part, index), scale)
    layout = SimpleNamespace(
        boxes={name: scale_box(box, scale) for name, box in BOXES.items()},
        colours=COLOURS,
        verdict_colours=VERDICT_COLOURS,
        fonts={name: {"face": face, "height": scale_pixels(height, scale), "weight": weight}
               for name, (face, height, weight) in FONTS.items()},
        ids=IDS,
        row=scaled_row,
        field=field,
    )
    controls = [(name, kind, control_id, scale_box(box, scale), *rest)
                for name, kind, control_id, box, *rest in CONTROLS]
    return layout, controls
