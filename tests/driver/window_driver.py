"""Drives the real main window in the test session, as a person would: X
pointer and key events by xdotool, and what is on screen read back through
telm_driver.exe (see the comment at the top of telm_driver.cpp).

One helper for each action: driver() runs the driver, wait_for() waits on a
condition, clipboard()/set_clipboard() read and fill the clipboard, box(),
no_box() and answer_box() read and answer message boxes. The environment
comes from ctest (TELM_DRIVER, TELM_TOOL_WINDOW, TELM_WINE_DIR,
TELM_WINE_RUN, TELM_EXE, TELM_BUILD_DIR); the session itself from the
fixtures in tests/e2e/conftest.py.
"""

import json
import os
import subprocess
import time

import winetest

DRIVER = os.environ["TELM_DRIVER"]
TOOL_WINDOW = os.environ["TELM_TOOL_WINDOW"]

# DrawTextW's DT_RIGHT, for text_mismatch.
RIGHT = 0x2

# telm_driver's own exit codes: success, failure (with its reason on
# standard error), bad command line, no text on the clipboard. Any other
# code, or a run that hangs before the driver says it is running, means
# that Wine failed to start the driver, which happens now and then while the
# session is busy; only such runs are repeated.
DRIVER_EXIT_CODES = (0, 10, 11, 12)
RUNNING = b"telm_driver: running"
NOT_THERE = 10
NO_TEXT = 12
START_TRIES = 3

# Conditions are polled this often.
POLL_SECONDS = 0.05
# Wine takes a moment to see where the pointer went before a click there
# lands on that control.
POINTER_SETTLE_SECONDS = 0.1


class DriverError(RuntimeError):
    pass


def run_driver(*args, timeout=30):
    """Runs telm_driver.exe with args; returns the CompletedProcess of the
    run that Wine started (its exit code is one of the driver's own)."""
    for _ in range(START_TRIES):
        try:
            done = winetest.wine(DRIVER, *[str(a) for a in args], timeout=timeout)
        except subprocess.TimeoutExpired as hung:
            if RUNNING in (hung.stderr or b""):
                raise
            continue
        if done.returncode in DRIVER_EXIT_CODES and RUNNING in done.stderr:
            return done
    raise DriverError(f"Wine could not start telm_driver {args}")


def driver(*args, timeout=30):
    """Runs telm_driver.exe; returns its stdout decoded from UTF-8; raises
    DriverError when the driver reports a failure."""
    done = run_driver(*args, timeout=timeout)
    if done.returncode != 0:
        raise DriverError(f"telm_driver {args} exited {done.returncode}: "
                          f"{done.stderr.replace(RUNNING, b'').decode('utf-8', 'replace')}")
    return done.stdout.decode("utf-8")


def wait_for(condition, timeout=10.0):
    """Polls condition() until it is truthy or timeout seconds have passed;
    returns its last value."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= end:
            return value
        time.sleep(POLL_SECONDS)


def display():
    with open(os.path.join(winetest.WINE_DIR, "display")) as f:
        return f.read().strip()


def x_environment():
    return {**os.environ, "DISPLAY": display()}


def xdotool(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=30,
                   env=x_environment())


def bind_keys(characters):
    """Binds each character that has no key yet to a spare key of the test
    display, as a keyboard that has them would, so that xdotool types it
    with that key. Otherwise xdotool binds a spare key just for the one
    keystroke, and a Wine program that sees the new binding too late drops
    the character. Call before the programs that should read them start."""
    import ctypes
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_int)]
    x11.XKeycodeToKeysym.restype = ctypes.c_ulong
    x11.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display_handle = x11.XOpenDisplay(display().encode())
    if not display_handle:
        raise DriverError("the test display cannot be opened")
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(display_handle, ctypes.byref(low), ctypes.byref(high))
        # Keysyms of Unicode characters are 0x1000000 plus the code point.
        levels = range(4)
        bound = {x11.XKeycodeToKeysym(display_handle, code, level)
                 for code in range(low.value, high.value + 1) for level in levels}
        spare = [code for code in range(low.value + 1, high.value + 1)
                 if all(x11.XKeycodeToKeysym(display_handle, code, level) == 0
                        for level in levels)]
        wanted = [0x1000000 + ord(c) for c in dict.fromkeys(characters)]
        wanted = [keysym for keysym in wanted if keysym not in bound]
        # Two characters a key, plain and with Shift, on the lowest spare
        # keys: Wine reads higher ones as media keys and drops their text.
        pairs = [wanted[i:i + 2] + [0] * (2 - len(wanted[i:i + 2]))
                 for i in range(0, len(wanted), 2)]
        if len(pairs) > len(spare):
            raise DriverError(f"only {len(spare)} spare keys for {len(wanted)} characters")
        for code, pair in zip(spare, pairs):
            x11.XChangeKeyboardMapping(display_handle, code, 2, (ctypes.c_ulong * 2)(*pair), 1)
        x11.XSync(display_handle, 0)
    finally:
        x11.XCloseDisplay(display_handle)


def point(x, y):
    """Moves the pointer to a screen point and lets Wine see it there."""
    xdotool("mousemove", x, y)
    time.sleep(POINTER_SETTLE_SECONDS)


# --- the clipboard ---

def clipboard():
    """The Unicode text on the clipboard, exactly (CR LF kept), or None."""
    done = run_driver("clipboard")
    return done.stdout.decode("utf-8") if done.returncode == 0 else None


def set_clipboard(text):
    driver("set-clipboard", text)


def x_clipboard():
    """The clipboard as X applications see it (line ends as LF)."""
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=30, env=x_environment())
    return done.stdout.decode("utf-8")


# --- message boxes ---

def box(title, timeout=10.0):
    """Waits for the box with title; returns its JSON description (text,
    owner_is_main, icon, buttons, rect, the ok, yes and no buttons' rects,
    default), or None when it does not come."""
    done = run_driver("box", title, int(timeout * 1000), timeout=timeout + 60)
    return json.loads(done.stdout) if done.returncode == 0 else None


def no_box(title):
    """True when no box with title is open."""
    return run_driver("nobox", title).returncode == 0


def answer_box(title, timeout=10.0, button="ok"):
    """Waits for the box with title, clicks its button ("ok", "yes" or "no")
    as a person would and waits until it closed; returns what box()
    described."""
    shown = box(title, timeout)
    if shown is None:
        raise DriverError(f"no message box {title!r}")
    x, y, width, height = shown[button]
    point(x + width // 2, y + height // 2)
    xdotool("click", 1)
    if not wait_for(lambda: no_box(title), timeout=timeout):
        raise DriverError(f"message box {title!r} stayed open")
    return shown


# --- the layout the program is built with ---

class Layout:
    """The window's places, fonts, colours and control ids, as telm_driver
    prints them from ui/layout.h and ui/window_state.h."""

    def __init__(self, data):
        self.data = data
        self.boxes = {name: tuple(box) for name, box in data["boxes"].items()}
        self.colours = data["colours"]
        self.verdict_colours = data["verdict_colours"]
        self.fonts = data["fonts"]
        self.ids = data["ids"]
        self.first_row_y = data["numbers"]["first_row_y"]
        self.row_pitch = data["numbers"]["row_pitch"]

    def row(self, part, index):
        """The box of part ("row_label", "row_field", "row_unit") of input row index."""
        x, y, width, height = self.boxes[part]
        return (x, self.first_row_y + self.row_pitch * index + y, width, height)

    def field(self, index):
        """The control id of input field index."""
        return self.ids["input_first"] + index


def read_layout():
    return Layout(json.loads(driver("layout")))


def status_shows(window, layout, status, timeout=5.0):
    """Whether the window's status line comes to show exactly status."""
    colours = layout.colours
    return wait_for(lambda: window.text_mismatch(layout.boxes["status"], layout.fonts["small"],
                                                 RIGHT, colours["muted_text"],
                                                 colours["bottom_bar"], status) == 0,
                    timeout=timeout)


def centre(box):
    x, y, width, height = box
    return (x + width // 2, y + height // 2)


class Window:
    """One run of a program that shows the main window. Use as a context
    manager, or call close() and kill()."""

    def __init__(self, program=None, *args):
        program = program or winetest.EXE
        self.process = subprocess.Popen([winetest.WINE_RUN, program, *args],
                                        stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            self._wait_until_shown()
            self.refresh()
        except BaseException:
            self.kill()
            raise

    def _wait_until_shown(self):
        # Wine now and then hangs a program that starts while another one is
        # still starting (here the window's own program). Looking for the
        # window changes nothing, so a look that hung is taken again; every
        # other driver run is taken once.
        for attempt in range(START_TRIES):
            try:
                driver("wait", 30000, timeout=45)
                return
            except subprocess.TimeoutExpired:
                if attempt == START_TRIES - 1:
                    raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()

    def refresh(self):
        """Reads the window's layout and state anew; returns it."""
        self.info = json.loads(driver("info"))
        return self.info

    def to_screen(self, x, y):
        left, top, _, _ = self.info["client"]
        return left + x, top + y

    def child(self, x, y):
        """The child control whose client rect starts at (x, y)."""
        for child in self.refresh()["children"]:
            if child["rect"][:2] == [x, y]:
                return child
        return None

    def child_text(self, box):
        """The text of the child control standing at box."""
        child = self.child(box[0], box[1])
        return child["text"] if child else None

    def text(self, control_id):
        return driver("text", control_id)

    def focus(self):
        return self.refresh()["focus"]

    def selection(self, control_id):
        """The selection of an edit control as (start, end)."""
        start, end = driver("selection", control_id).split()
        return int(start), int(end)

    def control_box(self, control_id):
        for child in self.refresh()["children"]:
            if child["id"] == control_id:
                return tuple(child["rect"])
        raise KeyError(control_id)

    # --- a person's actions ---

    def click(self, x, y):
        """Left click at a client point (the pointer stays there)."""
        point(*self.to_screen(x, y))
        xdotool("click", 1)

    def click_control(self, control_id):
        self.click(*centre(self.control_box(control_id)))

    def key(self, *names):
        """Key presses to the focused control; the pointer must be on the window."""
        xdotool("key", "--delay", 30, *names)

    def focus_on(self, control_id):
        """Clicks into a control and waits until it has the focus."""
        self.click_control(control_id)
        if not wait_for(lambda: self.focus() == str(control_id), timeout=5):
            raise DriverError(f"control {control_id} did not take the focus")

    def type_into(self, control_id, text):
        """Clicks into a field, erases it and types text; returns once the
        field shows text."""
        self.focus_on(control_id)
        old = self.text(control_id)
        if old:
            self.key("End", *["BackSpace"] * len(old))
        if text:
            # "--": a text such as "-15" is no option of xdotool's.
            xdotool("type", "--delay", 20, "--", text)
        if not wait_for(lambda: self.text(control_id) == text, timeout=5):
            raise DriverError(f"field {control_id} shows {self.text(control_id)!r}, "
                              f"not the typed {text!r}")

    def press_on(self, control_id):
        """Holds the left button down on a control; release() lets go."""
        point(*self.to_screen(*centre(self.control_box(control_id))))
        xdotool("mousedown", 1)

    def release(self):
        xdotool("mouseup", 1)

    # --- what is on screen ---

    def pixels(self, *points):
        """Colours "RRGGBB" at client points."""
        args = [c for point in points for c in point]
        return driver("pixel", *args).split()

    def count(self, box, colour):
        """Pixels of exactly colour "RRGGBB" inside the client box."""
        return int(driver("count", *box, colour))

    def text_mismatch(self, box, font, flags, ink, paper, text):
        """Pixels of box that differ from text drawn there as the window
        draws it (font as the layout gives it; 0: exactly that text)."""
        return int(driver("match-text", *box, font["face"], font["height"], font["weight"],
                          flags, ink, paper, text))

    def screenshot(self, path, area="window"):
        """Saves what the screen shows of the window ("window") or of its
        client area ("client") as a PNG."""
        x, y, width, height = self.refresh()[area]
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                        "+repage", path], check=True, timeout=60, env=x_environment())

    # --- the end ---

    def close(self, timeout=30):
        """Closes the window as its close box would; returns the exit code."""
        driver("close")
        return self.process.wait(timeout=timeout)

    def kill(self):
        """Ends the run if it is still going (after a failed test)."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)
