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
import re
import select
import subprocess
import tempfile
import time

import winetest

DRIVER = os.environ["TELM_DRIVER"]
TOOL_WINDOW = os.environ["TELM_TOOL_WINDOW"]

# DrawTextW's DT_RIGHT, for text_mismatch.
RIGHT = 0x2

# telm_driver's own exit codes: success, failure (with its reason on
# standard error), bad command line, no text on the clipboard.
DRIVER_EXIT_CODES = (0, 10, 11, 12)
# The driver's first line on standard error. Wine fails now and then to start
# a program while the session is busy; a start without this line did
# nothing, so only such a start is made again. Once the line is there, every
# command counts as it ends: a crash or a hang is a failure of the test, and
# the command is never sent again.
RUNNING = b"telm_driver: running"
NOT_THERE = 10
NO_TEXT = 12
START_TRIES = 3
# Presses of a character that never arrived, before the test fails.
PRESS_TRIES = 3
START_SECONDS = 30

# Conditions are polled this often.
POLL_SECONDS = 0.05


class DriverError(RuntimeError):
    pass


def _output(stdout, stderr):
    text = (stderr or b"").replace(RUNNING, b"").strip() + b"\n" + (stdout or b"").strip()
    return text.decode("utf-8", "replace").strip()


class _Unanswered(Exception):
    """The server's pipe ended (ended=True) or the deadline passed."""

    def __init__(self, ended):
        super().__init__()
        self.ended = ended


def _read(stream, size, deadline):
    """Exactly size bytes of a pipe by deadline (a time.monotonic() value)."""
    data = b""
    while len(data) < size:
        left = deadline - time.monotonic()
        poller = select.poll()
        poller.register(stream, select.POLLIN)
        if left <= 0 or not poller.poll(left * 1000):
            raise _Unanswered(ended=False)
        chunk = os.read(stream.fileno(), size - len(data))
        if not chunk:
            raise _Unanswered(ended=True)
        data += chunk
    return data


def _read_line(stream, deadline):
    line = b""
    while not line.endswith(b"\n"):
        line += _read(stream, 1, deadline)
    return line


class _Server:
    """The session's one telm_driver process in serve mode: each command is a
    request on its standard input, each answer a reply on its output, so a
    look at the window costs no Wine start."""
    process = None


def _start_server():
    for _ in range(START_TRIES):
        process = subprocess.Popen([winetest.WINE_RUN, DRIVER, "serve"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + START_SECONDS
        try:
            # Wine may say something of its own first.
            while _read_line(process.stderr, deadline).rstrip(b"\r\n") != RUNNING:
                pass
            return process
        except _Unanswered:
            pass
        process.kill()
        process.wait(timeout=30)
    raise DriverError("Wine could not start telm_driver serve")


def stop_server():
    """Ends the driver's serve process, if one runs: its input ends, so it
    returns; one that does not within 30 s is killed."""
    process, _Server.process = _Server.process, None
    if process is None:
        return
    process.stdin.close()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=30)


def _failed(process):
    """The exit code of a server that ended or hung (killed), and what it
    left on standard error."""
    if process.poll() is None:
        process.kill()
    process.wait(timeout=30)
    rest = b""
    deadline = time.monotonic() + 5
    try:
        while True:
            rest += _read(process.stderr, 1, deadline)
    except _Unanswered:
        return process.returncode, rest


def run_driver(*args, timeout=30):
    """Runs one telm_driver command; returns a CompletedProcess with its exit
    code (one of the driver's own), output and complaints. A command that
    crashed or hung the driver raises DriverError with its output; the next
    command starts a new driver."""
    args = [str(a) for a in args]
    if _Server.process is None or _Server.process.poll() is not None:
        _Server.process = _start_server()
    process = _Server.process
    request = f"{len(args)}\n".encode()
    for arg in args:
        data = arg.encode("utf-8")
        request += f"{len(data)}\n".encode() + data
    deadline = time.monotonic() + timeout
    try:
        process.stdin.write(request)
        process.stdin.flush()
        status, out_size, err_size = (int(n) for n in _read_line(process.stdout, deadline).split())
        stdout = _read(process.stdout, out_size, deadline)
        stderr = _read(process.stdout, err_size, deadline)
    except (_Unanswered, BrokenPipeError) as failure:
        _Server.process = None
        code, rest = _failed(process)
        if isinstance(failure, _Unanswered) and not failure.ended:
            raise DriverError(f"telm_driver {args} hung after it started: "
                              f"{_output(b'', rest)}") from None
        raise DriverError(f"telm_driver {args} crashed with exit code {code}: "
                          f"{_output(b'', rest)}") from None
    if status not in DRIVER_EXIT_CODES:
        raise DriverError(f"telm_driver {args} gave exit code {status}: "
                          f"{_output(stdout, stderr)}")
    return subprocess.CompletedProcess(args, status, stdout, stderr)


def driver(*args, timeout=30):
    """Runs telm_driver.exe; returns its stdout decoded from UTF-8; raises
    DriverError when the driver reports a failure."""
    done = run_driver(*args, timeout=timeout)
    if done.returncode != 0:
        raise DriverError(f"telm_driver {args} exited {done.returncode}: "
                          f"{done.stderr.decode('utf-8', 'replace')}")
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


# Spare keys of the test display lent to characters that no key has; only
# the lowest few, as Wine reads higher ones as media keys and drops their
# text.
LENT_KEYS = 6


class _Lent:
    """The lent keys of the display named `display`; `turn` counts the
    characters lent one so far."""
    display = None
    keys = []
    turn = 0


def _x11():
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
    return ctypes, x11


def _lend_key(char):
    """Makes a key of the test display type char, as a keyboard that has it
    would: a key that has it already, else the next lent key in turn, rebound
    to it. A lent key is rebound only once the last character typed with it
    has arrived (Window._type_unusual waits for that), since Wine reads a
    key's meaning only when the program translates the press."""
    ctypes, x11 = _x11()
    name = display()
    handle = x11.XOpenDisplay(name.encode())
    if not handle:
        raise DriverError("the test display cannot be opened")
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(handle, ctypes.byref(low), ctypes.byref(high))
        codes = range(low.value + 1, high.value + 1)
        levels = range(4)
        if _Lent.display != name:
            spare = [code for code in codes
                     if all(x11.XKeycodeToKeysym(handle, code, level) == 0 for level in levels)]
            _Lent.display, _Lent.keys = name, spare[:LENT_KEYS]
            _Lent.turn = 0
        # Keysyms of Unicode characters are 0x1000000 plus the code point.
        keysym = 0x1000000 + ord(char)
        if any(x11.XKeycodeToKeysym(handle, code, level) == keysym
               for code in codes for level in levels):
            return
        slot = _Lent.turn % len(_Lent.keys)
        x11.XChangeKeyboardMapping(handle, _Lent.keys[slot], 1, (ctypes.c_ulong * 1)(keysym), 1)
        x11.XSync(handle, 0)
        _Lent.turn += 1
    finally:
        x11.XCloseDisplay(handle)


def point(x, y):
    """Moves the pointer to a screen point; returns once the X server has it
    there: the pointer's place, asked on the same connection after the move,
    is answered only once the move is done. Wine takes the events of the
    display in order, so it sees the move before any click or key that
    follows. (`mousemove --sync` waits for the pointer to leave where it
    was, which takes xdotool's 15 s limit when it is there already.)"""
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "getmouselocation"], check=True,
                   timeout=30, env=x_environment(), capture_output=True)


class _Clicks:
    """Windows pairs two presses of a button into a double click when the
    second comes within the double-click time of the first and inside the
    double-click rectangle around it, whatever happened between them. An edit
    control without the focus takes none from a double click, and an
    owner-drawn button sends BN_CLICKED for the first press but
    BN_DOUBLECLICKED for the second, without showing it pressed (the main
    window runs the command for either, as it does not look at the code);
    so a test that means two clicks must never make a double click by
    accident, however fast the machine."""
    limits = None  # (seconds, width, height) as Windows reports them
    last = None  # (x, y, time.monotonic() once the press was sent)


# Typed after a character that xdotool types by a spare key (see
# Window._type_unusual).
MARK = "|"


def _runs(text):
    """text cut into runs of ASCII and of other characters."""
    runs = []
    for char in text:
        if runs and runs[-1][-1].isascii() == char.isascii():
            runs[-1] += char
        else:
            runs.append(char)
    return runs


def double_click_limits():
    """The double-click time in seconds and the rectangle's width and height."""
    if _Clicks.limits is None:
        milliseconds, width, height = driver("mouse").split()
        _Clicks.limits = (int(milliseconds) / 1000, int(width), int(height))
    return _Clicks.limits


def _press(x, y, action):
    """Presses the left button at a screen point (action "click" or
    "mousedown"); one near the last press waits until the double-click time
    since it has passed, so that the two are never paired."""
    seconds, width, height = double_click_limits()
    if _Clicks.last is not None:
        last_x, last_y, at = _Clicks.last
        if abs(x - last_x) <= width // 2 + 1 and abs(y - last_y) <= height // 2 + 1:
            rest = at + seconds - time.monotonic()
            if rest > 0:
                time.sleep(rest)
    # One connection: the server takes the move before the press.
    xdotool("mousemove", x, y, action, 1)
    _Clicks.last = (x, y, time.monotonic())


def click_at(x, y):
    """One left click at a screen point, never taken for half a double click."""
    _press(x, y, "click")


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
    click_at(x + width // 2, y + height // 2)
    if not wait_for(lambda: no_box(title), timeout=timeout):
        raise DriverError(f"message box {title!r} stayed open")
    return shown


# A path's root: a drive, or a share's server and name, with the separator
# after it.
PATH_ROOT = re.compile(r"[A-Za-z]:\\|\\\\[^\\]+\\[^\\]+\\")


def shortened_forms(status):
    """status whole, then with ever more folders of its path left out in
    its middle for "…" (the first folders first; the drive or share, the
    folders nearest to the file and the file name stay), down to the root,
    "…" and the file name alone: "记录已保存：C:\\…\\records\\T021.csv"."""
    root = PATH_ROOT.search(status)
    if not root:
        return [status]
    head, names = status[:root.end()], status[root.end():].split("\\")
    folders, name = names[:-1], names[-1]
    return [status] + [head + "…" + "".join("\\" + folder for folder in folders[len(folders) - kept:])
                       + "\\" + name for kept in range(len(folders) - 1, -1, -1)]


def status_form(window, layout, status):
    """What the status line shows of status: the first of its shortened
    forms that its box holds in the status line's font, else the shortest."""
    font, width = layout.fonts["small"], layout.boxes["status"][2]
    forms = shortened_forms(status)
    for form in forms:
        if window.text_width(font, form) <= width:
            return form
    return forms[-1]


def status_shows(window, layout, status, timeout=5.0):
    """Whether the window's status line comes to show exactly status, or the
    shortened form of its path that fits (layout: the expected places, fonts
    and colours, tests/e2e/window_layout_expected.py)."""
    shown = status_form(window, layout, status)
    return wait_for(lambda: status_mismatch(window, layout, shown) == 0, timeout=timeout)


def status_mismatch(window, layout, shown):
    """Pixels of the status line that differ from shown drawn there (0: it
    shows exactly that)."""
    colours = layout.colours
    return window.text_mismatch(layout.boxes["status"], layout.fonts["small"], RIGHT,
                                colours["muted_text"], colours["bottom_bar"], shown)


def status_report(window, layout, status):
    """What a failed status check saw, for its message: the form of status
    expected, how many pixels of the status box differ from it, the places of
    the window and its client area, and a screenshot of the window saved
    under the build tree's e2e-scratch folder."""
    shown = status_form(window, layout, status)
    differ = status_mismatch(window, layout, shown)
    info = window.refresh()
    folder = os.path.join(winetest.BUILD_DIR, "e2e-scratch", "status-failures")
    os.makedirs(folder, exist_ok=True)
    picture = os.path.join(folder, f"{time.strftime('%H%M%S')}-{window.handle}.png")
    window.screenshot(picture)
    return (f"status line: expected {shown!r}, {differ} pixels differ; window {info['window']},"
            f" client {info['client']}; screenshot {picture}")


def centre(box):
    x, y, width, height = box
    return (x + width // 2, y + height // 2)


class Window:
    """One run of a program that shows the main window. Use as a context
    manager, or call close() and kill()."""

    def __init__(self, program=None, *args):
        program = program or winetest.EXE
        # Every look and command goes to this run's own window by its handle:
        # which of two windows is on top changes as boxes come and go.
        known = driver("windows").split()
        # What Wine says of the run, for the report of a window that never came.
        self.said = tempfile.TemporaryFile()
        self.process = subprocess.Popen([winetest.WINE_RUN, program, *args],
                                        stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL,
                                        stderr=self.said)
        try:
            self.handle = driver("wait-new", 30000, *known, timeout=45).strip()
            self.refresh()
        except DriverError as error:
            ended = self.process.poll()
            self.kill()
            self.said.seek(0)
            state = "was still running" if ended is None else f"had ended with exit code {ended}"
            raise DriverError(f"{error}; {program} {state}; "
                              f"Wine said: {self.said.read()[-2000:]!r}") from None
        except BaseException:
            self.kill()
            raise

    def driver(self, command, *args, timeout=30):
        """driver() of a main-window command, for this window."""
        return driver(f"@{self.handle}", command, *args, timeout=timeout)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()

    def refresh(self):
        """Reads the window's layout and state anew; returns it."""
        self.info = json.loads(self.driver("info"))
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
        return self.driver("text", control_id)

    def focus(self):
        return self.refresh()["focus"]

    def selection(self, control_id):
        """The selection of an edit control as (start, end)."""
        start, end = self.driver("selection", control_id).split()
        return int(start), int(end)

    def control_box(self, control_id):
        for child in self.refresh()["children"]:
            if child["id"] == control_id:
                return tuple(child["rect"])
        raise KeyError(control_id)

    # --- a person's actions ---

    def click(self, x, y):
        """Left click at a client point (the pointer stays there)."""
        click_at(*self.to_screen(x, y))

    def click_control(self, control_id):
        self.click(*centre(self.control_box(control_id)))

    def key(self, *names, into=None):
        """Key presses to the focused control (the pointer must be on the
        window): to control id into when given, else to whichever control has
        the focus. Raises DriverError, sending nothing, when the focus is
        elsewhere: a key sent there would be lost or reach the wrong place."""
        focus = self.focus()
        if focus in ("main", "none") or (into is not None and focus != str(into)):
            raise DriverError(f"keys {names} not sent: the focus is on {focus}, not on "
                              f"{into if into is not None else 'a control'}")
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
            self.key("End", *["BackSpace"] * len(old), into=control_id)
        typed = ""
        for run in _runs(text):
            if run.isascii():
                # "--": a text such as "-15" is no option of xdotool's.
                xdotool("type", "--delay", 20, "--", run)
                typed += run
            else:
                for char in run:
                    self._type_unusual(control_id, typed, char)
                    typed += char
        if not wait_for(lambda: self.text(control_id) == text, timeout=5):
            raise DriverError(f"field {control_id} shows {self.text(control_id)!r}, "
                              f"not the typed {text!r}")

    def _type_unusual(self, control_id, typed, char):
        """Types one character that no key of the usual keyboard has, by a
        spare key lent to it (left to itself, xdotool binds a key for the one
        press and unbinds it at once, sometimes before Wine has read it). An
        ASCII mark typed after it shows when the press has been handled
        (keys arrive in order): then the character is there or was never
        typed, and only a press that never arrived is made again."""
        _lend_key(char)
        for _ in range(PRESS_TRIES):
            xdotool("type", "--delay", 20, char + MARK)
            if not wait_for(lambda: self.text(control_id).endswith(MARK)):
                raise DriverError(f"field {control_id} took no keys: "
                                  f"{self.text(control_id)!r}")
            shown = self.text(control_id)
            self.key("BackSpace", into=control_id)
            if shown == typed + char + MARK:
                if not wait_for(lambda: self.text(control_id) == typed + char):
                    raise DriverError(f"field {control_id} kept its mark")
                return
            if shown != typed + MARK:
                raise DriverError(f"field {control_id} shows {shown!r} for {char!r}")
            if not wait_for(lambda: self.text(control_id) == typed):
                raise DriverError(f"field {control_id} kept its mark")
        raise DriverError(f"the key of {char!r} never reached field {control_id}")

    def press_on(self, control_id):
        """Holds the left button down on a control; release() lets go."""
        _press(*self.to_screen(*centre(self.control_box(control_id))), "mousedown")

    def release(self):
        xdotool("mouseup", 1)

    # --- what is on screen ---

    def pixels(self, *points):
        """Colours "RRGGBB" at client points."""
        args = [c for point in points for c in point]
        return self.driver("pixel", *args).split()

    def count(self, box, colour):
        """Pixels of exactly colour "RRGGBB" inside the client box."""
        return int(self.driver("count", *box, colour))

    def text_mismatch(self, box, font, flags, ink, paper, text):
        """Pixels of box that differ from text drawn there as the window
        draws it (font as the layout gives it; 0: exactly that text)."""
        return int(self.driver("match-text", *box, font["face"], font["height"], font["weight"],
                          flags, ink, paper, text))

    def text_width(self, font, text):
        """The width in pixels of text on one line in font."""
        return int(driver("text-width", font["face"], font["height"], font["weight"], text))

    def wrapped_mismatch(self, box, font, flags, ink, paper, text):
        """As text_mismatch, for text drawn as a static control draws it:
        wrapped at words, from the top of box."""
        return int(self.driver("match-wrapped", *box, font["face"], font["height"],
                               font["weight"], flags, ink, paper, text))

    def edit_mismatch(self, control_id, font, ink, paper):
        """Pixels of edit control_id's first line that differ from its text
        written in font and ink on paper where the control puts it (0: the
        control shows its text in that font and colour)."""
        return int(self.driver("match-edit", control_id, font["face"], font["height"],
                               font["weight"], ink, paper))

    def screenshot(self, path, area="window"):
        """Saves what the screen shows of the window ("window") or of its
        client area ("client") as a PNG."""
        x, y, width, height = self.refresh()[area]
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                        "+repage", path], check=True, timeout=60, env=x_environment())

    # --- the end ---

    def close(self, timeout=30):
        """Closes the window as its close box would; returns the exit code."""
        self.driver("close")
        return self.process.wait(timeout=timeout)

    def kill(self):
        """Ends the run if it is still going (after a failed test)."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)
