#!/usr/bin/python3
"""The real program on native Wayland: weston in an Xvfb window, so that real clicks and keys
reach the title bar Qt draws; the program is read back over the accessibility bus.

Run inside a private D-Bus session: dbus-run-session -- test_wayland_window.py GAME ARTIFACTS
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import pyatspi

from accessibles import application_of, descendants
from checks import check, finish, run, wait_for

GAME, ARTIFACTS = sys.argv[1], sys.argv[2]
SILVER = "rgb(192,192,192)"  # the classic window face, of the window and of its frame
NAVY, GREY = "rgb(0,0,128)", "rgb(128,128,128)"  # an active and an inactive caption
PANEL = 32  # weston's panel, at the top of its output
# The frame the game draws where weston draws none: 3 pixels of edge, a caption 18 high below
# the top edge and a line above the client area; the close box 16 x 14, 2 pixels from the
# caption's right end. The silver face's bounding box starts at the frame's outer corner and
# ends one (black) line short of its right and bottom edges.
FRAME_LEFT, FRAME_TOP, CAPTION_MIDDLE, CLOSE_FROM_RIGHT = 3, 22, 3 + 9, 3 + 2 + 8 - 1
WINDOW = (335 + 2 * 3, 391 + 22 + 3)


class Weston:
    """Weston's desktop in a window of a private Xvfb, its socket in a private runtime
    folder."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-dpi", "96",
             "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            os.environ["DISPLAY"] = ":" + pipe.readline().strip()
        self.runtime = tempfile.mkdtemp(prefix="trivanel-wayland-")
        os.environ["XDG_RUNTIME_DIR"] = self.runtime
        os.environ["WAYLAND_DISPLAY"] = "trivanel-test"
        self.weston = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", "--no-config",
             "--width=1024", "--height=768", "--idle-time=0", "--socket=trivanel-test"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        socket = os.path.join(self.runtime, "trivanel-test")
        check(wait_for(lambda: os.path.exists(socket), 20), "weston starts")
        check(wait_for(self.desktop_drawn, 20), "weston draws its desktop")

    @staticmethod
    def screenshot(path):
        run("import", "-window", "root", "-crop", "1024x768+0+0", "+repage", path)

    def desktop_drawn(self):
        path = os.path.join(self.runtime, "desktop.png")
        self.screenshot(path)
        return run("convert", path, "-format", "%[pixel:p{512,400}]", "info:") not in (
            "black", "srgb(0,0,0)")

    def grab(self):
        path = os.path.join(self.runtime, "find.png")
        self.screenshot(path)
        return path

    def bounding_box(self, colour, path=None):
        """The bounding box of a colour below the panel, as x, y, width, height."""
        found = run("convert", path or self.grab(), "-crop", f"1024x{768 - PANEL}+0+{PANEL}",
                    "+repage", "-fill", "black", "+opaque", colour, "-fill", "white",
                    "-opaque", colour, "-trim", "-format", "%w %h %X %Y", "info:").split()
        width, height, x, y = (int(v) for v in found)
        return x, y + PANEL, width, height

    def silver_box(self):
        """The bounding box of the classic face: the program's windows."""
        box = self.bounding_box(SILVER)
        return box if box[2] >= 20 and box[3] >= 20 else None

    def colour_at(self, x, y, path=None):
        return run("convert", path or self.grab(), "-format", f"%[pixel:p{{{x},{y}}}]", "info:")

    def silver_runs(self, x, y, width, path=None):
        """Where a row of pixels is silver, as (start, length) pairs from x."""
        pixels = run("convert", path or self.grab(), "-crop", f"{width}x1+{x}+{y}", "+repage",
                     "-depth", "8", "txt:-").splitlines()[1:]
        runs = []
        for at, line in enumerate(pixels):
            if "(192,192,192)" in line.replace(" ", ""):
                if runs and runs[-1][0] + runs[-1][1] == at:
                    runs[-1] = (runs[-1][0], runs[-1][1] + 1)
                else:
                    runs.append((at, 1))
        return runs

    def close(self):
        for process in (self.weston, self.xvfb):
            process.terminate()
            process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Game:
    def __init__(self, desktop, **environment):
        env = dict(os.environ, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   **environment)
        # In the sanitizer build: Qt's Wayland plugin leaves libwayland's proxies allocated at
        # exit, which LeakSanitizer would report as the game's leak.
        suppressions = os.path.join(desktop.runtime, "lsan.supp")
        with open(suppressions, "w") as file:
            file.write("leak:libwayland-client.so\n")
        options = [os.environ.get("LSAN_OPTIONS"), f"suppressions={suppressions}",
                   "print_suppressions=0"]
        env["LSAN_OPTIONS"] = ":".join(filter(None, options))
        # A file, not a pipe: the protocol's log, when asked for, fills any pipe.
        self.stderr = tempfile.TemporaryFile("w+")
        self.process = subprocess.Popen([GAME], env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.stderr, text=True)
        wait_for(lambda: "focused" in self.states("iniciar"), 30)
        # The frame: weston places a new window at a place of its own.
        self.frame = wait_for(desktop.silver_box)
        check(self.frame is not None, "the window is on weston's desktop")

    def application(self):
        return application_of(self.process.pid)

    def windows(self):
        app = self.application()
        if app is None:
            return []
        app.clearCache()
        return [w for w in app if w is not None and w.getState().contains(pyatspi.STATE_VISIBLE)]

    def control(self, index):
        main = next((w for w in self.windows() if w.name == "Trivanel?"), None)
        return main[index] if main is not None and main.childCount > index else None

    # In creation order, as the accessibility bus lists them.
    INICIAR, PORTES, VERDONDEESTA = 14, 16, 18

    def states(self, name):
        index = {"iniciar": self.INICIAR, "Portes": self.PORTES,
                 "verdondeesta": self.VERDONDEESTA}[name]
        node = self.control(index)
        return {pyatspi.stateToString(s) for s in node.getState().getStates()} if node else set()

    def field_text(self):
        text = self.control(self.PORTES).queryText()
        return text.getText(0, text.characterCount)

    def box_open(self):
        return any(w.name == "Trivanel" for w in self.windows())

    def messages(self):
        return [node.name for window in self.windows() for node in descendants(window)
                if "valid integer" in (node.name or "")]

    def click(self, x, y):
        run("xdotool", "mousemove", str(x), str(y), "click", "1")

    def click_in_window(self, x, y):
        """At a point of the window's client area."""
        self.click(self.frame[0] + FRAME_LEFT + x, self.frame[1] + FRAME_TOP + y)

    def click_close_button(self):
        self.click(*close_box_of(self.frame))

    @staticmethod
    def drag_caption(frame, dx, dy, arrived):
        """Presses on the caption and moves the pointer by dx, dy until arrived() says so: the
        compositor moves the window from where the button went down, once it has taken the
        move the press asked for, so the pointer moves again until it has."""
        x, y = frame[0] + 60, frame[1] + CAPTION_MIDDLE
        run("xdotool", "mousemove", str(x), str(y), "mousedown", "1")

        def nudge():
            run("xdotool", "mousemove", str(x + dx), str(y + dy + 1))
            run("xdotool", "mousemove", str(x + dx), str(y + dy))
            return arrived()
        wait_for(nudge)
        run("xdotool", "mouseup", "1")

    def keys(self, *names):
        for name in names:
            run("xdotool", "key", "--delay", "30", name)

    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read()

    def wait_exit(self):
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


def close_box_of(frame):
    """The middle of the close box of a window whose silver bounding box is frame."""
    return frame[0] + frame[2] - CLOSE_FROM_RIGHT, frame[1] + CAPTION_MIDDLE


def check_caption(desktop, frame, title_colour, what):
    """A caption of the colour given, with one button at its right end: the close box. The
    row read is the button's second, above its cross and the caption's letters."""
    left = frame[0] + FRAME_LEFT
    y = frame[1] + 3 + 3
    width = frame[2] - 2 * FRAME_LEFT
    path = desktop.grab()
    runs = desktop.silver_runs(left, y, width, path)
    check(desktop.colour_at(left + 1, y, path) in (title_colour, title_colour.replace("rgb", "srgb")),
          f"{what}: the caption is {title_colour}")
    check(len(runs) == 1 and runs[0][0] >= width - 2 - 16 and runs[0][1] <= 16,
          f"{what}: the caption holds one button, at its right end ({runs} of {width})")


def box_frame(desktop):
    """The error box's frame, found by its active caption (the window's is grey then)."""
    x, y, width, height = desktop.bounding_box(NAVY)
    return (x - FRAME_LEFT, y - 3, width + 2 * FRAME_LEFT - 1) if height <= 18 else None


def screenshot(desktop, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    desktop.screenshot(os.path.join(ARTIFACTS, name))


def open_the_box(game):
    game.click_in_window(150, 200)  # an empty place, for the keyboard's focus
    game.keys("Tab", "Delete", "Return")
    return wait_for(game.box_open)


def closing_while_the_error_box_is_open(desktop):
    game = Game(desktop, WAYLAND_DEBUG="client")
    screenshot(desktop, "wayland-window.png")
    check(game.frame[2:] == (WINDOW[0] - 1, WINDOW[1] - 1),
          f"the window with its frame is {WINDOW} ({game.frame})")
    check_caption(desktop, game.frame, NAVY, "the window")
    check(open_the_box(game), "a blank door opens the error box")
    screenshot(desktop, "wayland-error-box.png")
    check_caption(desktop, game.frame, GREY, "the window behind the box")
    box = wait_for(lambda: box_frame(desktop))
    check(box is not None, "the box has a caption of its own")
    if box is not None:
        check_caption(desktop, box + (0,), NAVY, "the box")
    # A click on the window's check box does nothing while the box is open. Weston keeps the
    # keyboard with the box, so the Return after the click closes the box, once the click has
    # been handled.
    # Its place in the window counts from the frame's outer corner, the frame being the window's.
    check_box = game.control(Game.VERDONDEESTA).queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    game.click(game.frame[0] + check_box.x + 6, game.frame[1] + check_box.y + check_box.height // 2)
    game.keys("Return")
    check(wait_for(lambda: not game.box_open()), "the box keeps the keyboard: Return closes it")
    check("checked" not in game.states("verdondeesta"),
          "a click under the box leaves the check box as it was")
    wait_for(lambda: "focused" in game.states("Portes"))
    game.keys("Return")
    check(wait_for(game.box_open), "Enter in the blank field opens the box again")
    # A screen reader's press of the default button is refused; the button shows down until
    # its click has been handled.
    game.control(Game.INICIAR).queryAction().doAction(0)
    check(wait_for(lambda: "pressed" not in game.states("iniciar")), "the press is handled")
    check(game.messages() == ["'' (empty) is not a valid integer value."],
          f"and opens no second box ({game.messages()})")
    # Weston may have put the box over the window's close box: the box moves aside first, by
    # its own caption.
    box = box_frame(desktop)
    check(box is not None, "the second box has a caption too")
    if box is not None:
        game.drag_caption(box, 0, 560 - box[1],
                          lambda: (box_frame(desktop) or (0, 0))[1] == 560)
        check(wait_for(lambda: (box_frame(desktop) or (0, 0))[1] == 560),
              f"a drag of its caption moves the box ({box_frame(desktop)})")
    screenshot(desktop, "wayland-error-box-again.png")
    game.click_close_button()
    check(game.wait_exit() == 0, "the title bar's close button ends the program with exit code 0")
    protocol = game.errors()
    toplevels = re.findall(r"get_toplevel\(new id xdg_toplevel[@#](\d+)\)", protocol)
    parents = re.findall(r"xdg_toplevel[@#](\d+)\.set_parent\(xdg_toplevel[@#](\d+)\)", protocol)
    check(len(toplevels) == 3 and parents == [(box, toplevels[0]) for box in toplevels[1:]],
          f"each box is a dialog of the main window ({toplevels}, {parents})")


def closing_after_the_box(desktop):
    game = Game(desktop)
    check(open_the_box(game), "the box opens again")
    box = wait_for(lambda: box_frame(desktop))
    check(box is not None, "the box's caption is found")
    game.click(*close_box_of(box or game.frame))
    check(wait_for(lambda: not game.box_open()), "the box's close box closes it")
    check(game.process.poll() is None, "and the game goes on")
    check(wait_for(lambda: "focused" in game.states("Portes")), "the focus returns to the field")
    game.keys("7")
    check(wait_for(lambda: game.field_text() == "7__"), "the field takes keys again")
    # Towards the middle of the screen, where the whole window stays in sight.
    dx, dy = (120 if game.frame[0] < 400 else -120), (60 if game.frame[1] < 300 else -60)
    moved_to = (game.frame[0] + dx, game.frame[1] + dy) + game.frame[2:]
    game.drag_caption(game.frame, dx, dy, lambda: desktop.silver_box() == moved_to)
    game.frame = wait_for(lambda: desktop.silver_box() == moved_to and moved_to)
    check(game.frame == moved_to, f"a drag of the caption moves the window by as much "
          f"({game.frame}, wanted {moved_to})")
    game.click_close_button()
    check(game.wait_exit() == 0, "then the close button ends the program with exit code 0")
    errors = game.errors()
    check(errors == "", f"nothing printed on stderr {errors!r}")


desktop = Weston()
try:
    for scenario in (closing_while_the_error_box_is_open, closing_after_the_box):
        scenario(desktop)
finally:
    desktop.close()

finish()
