"""Drives the real LISTORAMA executable on a private Xvfb server, as a user would.

By default there is no window manager: windows have no frame and stand exactly where the
program puts them, so clicks are made by screen coordinates computed from the main window's
place. With window_manager="openbox" (or LISTORAMA_WINDOW_MANAGER=openbox in the environment)
openbox frames the windows first, as on a user's desktop.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import tempfile
import time

# Left edges of the nine toolbar pictures, in client pixels; each is 32 x 32 at top 6.
TOOLBAR = {
    "Effacer": 16, "Rafraîchir": 64, "Copier": 112, "Enregistrer": 160, "Exporter": 208,
    "Imprimer": 256, "A propos": 304, "Aide": 352, "Quitter": 400,
}
MAIN_CAPTION = r"^ LISTORAMA \( Version 1\.5 , "  # xdotool takes a regular expression
TREE_ORIGIN = (8, 62)
TREE_ROW_HEIGHT = 18  # 16-pixel icons and the 8-point font, with the style's margins
HOME_ROW = 1  # "Dossier personnel", under "Ordinateur"
STATUS_BAR = (0, 549, 794, 25)  # x, y, width and height in the main window's client area
CLOCK_SECTION = 100  # the date and time sections at both ends tick: left out of comparisons


class Timeout(AssertionError):
    pass


# How long a scenario waits for what the program is to do: a minute, since the whole suite runs
# its builds' scenarios side by side and a sanitized program under that load has taken more than
# twenty seconds to show its window. A program that does it waits no longer for it.
PATIENCE = 60.0


def wait_for(condition, timeout=PATIENCE, what="condition"):
    """Polls condition() until it answers something true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out waiting for {what}")
        time.sleep(0.05)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def _send_delete_window(display, window):
    """There is no window manager to click a close box: send its message with Xlib."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open display {display}")
    try:
        event = _Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(connection, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(connection, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(connection, window, False, 0, ctypes.byref(event))
        xlib.XFlush(connection)
    finally:
        xlib.XCloseDisplay(connection)


class Desktop:
    """A private X server with the program on it; use as a context manager."""

    def __init__(self, program, home=None, extra_env=None, size="1024x768x24",
                 window_manager=None):
        self.program = os.path.abspath(program)
        self.window_manager = (window_manager if window_manager is not None
                               else os.environ.get("LISTORAMA_WINDOW_MANAGER") or None)
        self.manager = None
        self.size = size
        self.extra_env = extra_env or {}
        self.workdir = tempfile.mkdtemp(prefix="listorama-desktop-")
        self.home = home or os.path.join(self.workdir, "home")
        os.makedirs(self.home, exist_ok=True)
        self.xvfb = None
        self.process = None
        self.display = None

    # -- server -----------------------------------------------------------------------
    def __enter__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        if self.window_manager:
            self._start_window_manager()
        return self

    def _start_window_manager(self):
        if self.window_manager != "openbox":
            raise ValueError(f"unknown window manager {self.window_manager!r}")
        # Its own home: whatever it keeps stays out of the program's.
        home = os.path.join(self.workdir, "openbox-home")
        os.makedirs(home, exist_ok=True)
        env = dict(self.env(), HOME=home)
        # It runs its start-up command once it is done starting and handles events.
        ready = os.path.join(self.workdir, "openbox-ready")
        self.manager = subprocess.Popen(
            ["openbox", "--sm-disable", "--startup", f"touch {ready}"], env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(ready), what="openbox to start")

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if getattr(self, "log", None):
            self.log.close()
        if self.manager:
            self.manager.terminate()
            self.manager.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        shutil.rmtree(self.workdir, ignore_errors=True)
        return False

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("LC_", "LANG", "QT_"))}
        runtime = os.path.join(self.workdir, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({"DISPLAY": self.display, "HOME": self.home, "XDG_RUNTIME_DIR": runtime,
                    "QT_QPA_PLATFORM": "xcb"})
        env.update(self.extra_env)
        return env

    def run(self, *command, check=True):
        """Runs an X client (xdotool, xclip ...) against this server; answers its output."""
        done = subprocess.run(list(command), env=self.env(), capture_output=True, text=True,
                              timeout=60)
        if check and done.returncode != 0:
            raise RuntimeError(f"{command[0]} failed: {done.stderr.strip()}")
        return done.stdout

    # -- program ----------------------------------------------------------------------
    def start(self, *arguments):
        """Starts the program, with the command-line arguments given (str or raw bytes), and
        waits for its main window; answers the window id."""
        self.log = open(os.path.join(self.workdir, "program.log"), "w")
        self.process = subprocess.Popen([self.program, *arguments], env=self.env(), cwd=self.home,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.main = self.wait_window(MAIN_CAPTION)
        return self.main

    def program_output(self):
        self.log.flush()
        with open(self.log.name) as log:
            return log.read()

    def wait_exit(self, timeout=PATIENCE):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Timeout("the program did not end")

    def running(self):
        return self.process.poll() is None

    # -- windows ----------------------------------------------------------------------
    def windows(self, name):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", name, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name, timeout=PATIENCE):
        return wait_for(lambda: (self.windows(name) or [None])[-1], timeout, f"window {name!r}")

    def wait_focused(self, name, timeout=PATIENCE):
        """The window of that name once it holds the keyboard's focus: a key pressed as soon as
        it is mapped may still go to the window under it, on a loaded machine."""
        window = self.wait_window(name, timeout)
        wait_for(lambda: self.focused() == window, timeout, f"the focus on window {name!r}")
        return window

    def focused(self):
        out = self.run("xdotool", "getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def wait_no_window(self, name, timeout=PATIENCE):
        wait_for(lambda: not self.windows(name), timeout, f"window {name!r} to close")

    def title(self, window):
        return self.run("xdotool", "getwindowname", str(window)).rstrip("\n")

    def geometry(self, window):
        """Answers (x, y, width, height) of a window's client area on the screen."""
        # xwininfo, not xdotool, whose position is off by the frame under a window manager.
        out = self.run("xwininfo", "-id", str(window))
        values = dict(re.findall(r"^\s*([A-Za-z -]+):\s+(-?\d+)\s*$", out, re.MULTILINE))
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def frame_extents(self, window):
        """The frame drawn around a window, (left, right, top, bottom): none on a bare server."""
        out = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
        found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return tuple(int(side) for side in found.groups()) if found else (0, 0, 0, 0)

    def outer(self, window):
        """Answers (x, y, width, height) of a window's outer frame: the rectangle a user sees."""
        x, y, width, height = self.geometry(window)
        left, right, top, bottom = self.frame_extents(window)
        return x - left, y - top, width + left + right, height + top + bottom

    def client_point(self, x, y, window=None):
        left, top, _, _ = self.geometry(window or self.main)
        return left + x, top + y

    # -- input ------------------------------------------------------------------------
    def click_at(self, x, y, button=1, repeat=1):
        # One chained command: the server handles the move before the press. Not "mousemove
        # --sync", which waits for a motion that never comes when the pointer is already there.
        self.run("xdotool", "mousemove", str(x), str(y),
                 "click", "--repeat", str(repeat), "--delay", "80", str(button))

    def click_client(self, x, y, button=1, repeat=1, window=None):
        self.click_at(*self.client_point(x, y, window), button=button, repeat=repeat)

    def click_toolbar(self, caption):
        self.click_client(TOOLBAR[caption] + 16, 6 + 16)

    def double_click_tree_row(self, row, row_height):
        """Double-clicks the tree's row of that index (0 = the root "Ordinateur")."""
        x, y = TREE_ORIGIN
        self.click_client(x + 60, y + 2 + row * row_height + row_height // 2, repeat=2)

    def double_click_home(self):
        """Double-clicks "Dossier personnel": its listing starts, and may still run."""
        self.double_click_tree_row(HOME_ROW, TREE_ROW_HEIGHT)

    def list_home(self, files):
        """Lists the home folder, as a double click on "Dossier personnel" does, and waits for
        the listing's end: the status text that counts its files. A command clicked before
        would wait for that end too, and the scenario would not be the one it means."""
        self.double_click_home()
        self.wait_status(f"{self.home} {files} fichier(s)")

    def close_window(self, window):
        """Asks a window to close as its close box would: WM_DELETE_WINDOW from a client."""
        _send_delete_window(self.display, window)

    def key(self, *keys):
        self.run("xdotool", "key", "--delay", "50", *keys)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "20", text)

    # -- output -----------------------------------------------------------------------
    def screenshot(self, path, window=None):
        command = ["import", "-window", str(window) if window else "root", path]
        self.run(*command)
        return path

    def darkest(self, x, y, width, height, window=None):
        """The lowest intensity (0 black .. 1 white) in a rectangle of a window's client area:
        below about 0.5 something is drawn there, such as text."""
        path = os.path.join(self.workdir, "region.png")
        self.screenshot(path, window or self.main)
        out = self.run("convert", path, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                       "-format", "%[fx:minima.intensity]", "info:")
        return float(out)

    def pixels(self, x, y, width, height, window=None):
        """The colours (red, green, blue; 0..255) of a rectangle of a window's client area,
        row by row."""
        path = os.path.join(self.workdir, "pixels.png")
        self.screenshot(path, window or self.main)
        out = self.run("convert", path, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                       "-depth", "8", "txt:-")
        found = re.findall(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)", out, re.MULTILINE)
        places = {(int(px), int(py)): (int(r), int(g), int(b)) for px, py, r, g, b in found}
        return [places[(column, row)] for row in range(height) for column in range(width)]

    def _status_caption(self, picture, top, name):
        """The middle of a picture's status bar, between the clock's sections."""
        out = os.path.join(self.workdir, name)
        width = STATUS_BAR[2] - 2 * CLOCK_SECTION
        self.run("convert", picture, "-crop", f"{width}x{STATUS_BAR[3]}+{CLOCK_SECTION}+{top}",
                 "+repage", out)
        return out

    def status_shows(self, caption):
        """Whether the status bar shows that text, and no progress over it: the main window's
        status bar against one drawn with that caption by render_statusbar, built beside the
        program, on this display."""
        expected = os.path.join(self.workdir, "status-expected.png")
        renderer = os.path.join(os.path.dirname(self.program), "render_statusbar")
        self.run(renderer, str(STATUS_BAR[2]), str(STATUS_BAR[3]), caption, expected)
        expected = self._status_caption(expected, 0, "status-expected-caption.png")
        shot = self.screenshot(os.path.join(self.workdir, "status-window.png"), self.main)
        seen = self._status_caption(shot, STATUS_BAR[1], "status-seen-caption.png")
        # compare answers 0 when no pixel differs.
        return subprocess.run(["compare", "-metric", "AE", seen, expected, "null:"],
                              capture_output=True).returncode == 0

    def wait_status(self, caption, timeout=PATIENCE):
        wait_for(lambda: self.status_shows(caption), timeout, f"the status text {caption!r}")

    def clipboard(self, target="UTF8_STRING"):
        """The clipboard's text as bytes, read while the program that owns it runs."""
        done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", target],
                              env=self.env(), capture_output=True, timeout=30)
        if done.returncode != 0:
            raise RuntimeError(done.stderr.decode(errors="replace"))
        return done.stdout

    def copied_list(self):
        """Runs Copier, answers Oui, and answers the clipboard's text once the program has put
        it there; None while the program does not own it yet."""
        self.click_toolbar("Copier")
        self.wait_focused("^Confirmation$")
        self.key("Return")  # Oui
        self.wait_no_window("^Confirmation$")
        try:
            return self.clipboard()
        except RuntimeError:
            return None

    def clipboard_targets(self):
        return self.clipboard("TARGETS").decode().split()
