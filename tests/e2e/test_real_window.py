#!/usr/bin/python3
"""The real program in a real X server with a window manager, driven by real key presses and
read back through the accessibility bus as a screen reader would.

Run inside a private D-Bus session: dbus-run-session -- test_real_window.py GAME ARTIFACTS
"""
import os
import re
import subprocess
import sys
from xml.etree import ElementTree

import pyatspi

from accessibles import application_of, descendants
from checks import check, finish, run, wait_for

GAME, ARTIFACTS = sys.argv[1], sys.argv[2]

# The window's children as the accessibility bus lists them: in creation order, which is the
# order of the window's layout file, with the role each class must have. (Qt 6.4 does not pass
# object names on to the bus.) Roles are compared by number: libatspi's names for them change
# between releases ("push button" in at-spi2-core 2.46, "button" in 2.56).
ROLES = {"TLabel": pyatspi.ROLE_LABEL, "TBitBtn": pyatspi.ROLE_PUSH_BUTTON,
         "TRadioButton": pyatspi.ROLE_RADIO_BUTTON, "TMaskEdit": pyatspi.ROLE_TEXT,
         "TCheckBox": pyatspi.ROLE_CHECK_BOX}
TEXT = pyatspi.ROLE_TEXT
LAYOUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../window/Unit1.ui")
CONTROLS = [(widget.get("name"), ROLES[widget.get("class")])
            for widget in ElementTree.parse(LAYOUT).getroot().iter("widget")
            if widget.get("class") != "TForm"]








class Display:
    """Xvfb at 96 dpi with a window manager: icewm, which follows the window's hints, unless
    another is named."""

    def __init__(self, window_manager=("icewm",)):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-dpi", "96",
             "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.name = ":" + pipe.readline().strip()
        os.environ["DISPLAY"] = self.name
        self.wm = subprocess.Popen(list(window_manager), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_for(lambda: "_NET_SUPPORTING_WM_CHECK" in run("xprop", "-root"))

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            process.wait()


class Game:
    def __init__(self, **environment):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   **environment)
        self.process = subprocess.Popen([GAME], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.window = wait_for(lambda: self.find_window("^Trivanel\\?$"))
        wait_for(lambda: self.control("iniciar") is not None)
        wait_for(lambda: "focused" in self.states("iniciar"))

    @staticmethod
    def find_window(title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def application(self):
        return application_of(self.process.pid)

    def accessibles(self):
        """Every accessible object of the program, windows and their controls."""
        app = self.application()
        if app is None:
            return []
        app.clearCache()
        return descendants(app)

    def controls(self):
        app = self.application()
        if app is None or app.childCount == 0:
            return {}
        app.clearCache()
        main = next(w for w in app if w is not None and w.name == "Trivanel?")
        children = [c for c in main]
        # After the controls, Qt 6.4's announcer, never shown; Qt 6.8 announces by its own event.
        if children and children[-1].getRole() == pyatspi.ROLE_NOTIFICATION:
            children.pop()
        if len(children) != len(CONTROLS):
            return {}
        return {name: node for (name, role), node in zip(CONTROLS, children)
                if node.getRole() == role}

    def control(self, object_name):
        return self.controls().get(object_name)

    def text(self, object_name):
        node = self.control(object_name)
        if node is None:
            return None
        if node.getRole() == TEXT:
            text = node.queryText()
            return text.getText(0, text.characterCount)
        return node.name

    def states(self, object_name):
        node = self.control(object_name)
        return {pyatspi.stateToString(s) for s in node.getState().getStates()} if node else set()

    def showing(self, object_name):
        return "showing" in self.states(object_name)

    def keys(self, *names):
        for name in names:
            run("xdotool", "key", "--delay", "30", name)

    def screenshot(self, name):
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name)
        run("import", "-window", "root", path)
        return path

    def wait_exit(self):
        try:
            return self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def window_geometry(window):
    # A window manager may map a window before it tells its frame's extents.
    extents = wait_for(lambda: re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                                         run("xprop", "-id", window, "_NET_FRAME_EXTENTS")))
    if extents is None:
        raise RuntimeError(f"window {window}: no _NET_FRAME_EXTENTS within 10 s")
    left, _, top, _ = map(int, extents.groups())
    client = client_geometry(window)
    return client, (client[0] - left, client[1] - top)


def client_geometry(window):
    info = run("xwininfo", "-id", window)
    number = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    return (number("Absolute upper-left X"), number("Absolute upper-left Y"),
            number("Width"), number("Height"))


def window_frame_and_a_game():
    game = Game()
    window = game.window
    check(run("xprop", "-id", window, "_NET_WM_NAME").strip().endswith('"Trivanel?"'),
          "title bar reads Trivanel?")
    client, frame = window_geometry(window)
    check(frame == (239, 107), f"frame's top-left corner at 239,107 (is {frame})")
    check(client[2:] == (335, 391), f"client area 335 x 391 (is {client[2:]})")
    hints = run("xprop", "-id", window, "WM_NORMAL_HINTS")
    check("minimum size: 335 by 391" in hints and "maximum size: 335 by 391" in hints,
          "size fixed by the hints")
    actions = run("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
    check("MINIMIZE" not in actions and "MAXIMIZE" not in actions,
          "the window manager offers no minimize or maximize")
    icon_names = run("xprop", "-id", window, "_NET_WM_ICON_NAME", "WM_ICON_NAME")
    check(icon_names.count('= "Trivanel"') == 2, f"the taskbar names it Trivanel ({icon_names!r})")
    # Set after the first paint, so it may come a moment after the window.
    icon = wait_for(lambda: "Icon (32 x 32)" in run("xprop", "-id", window, "_NET_WM_ICON")
                    and "Icon (16 x 16)" in run("xprop", "-id", window, "_NET_WM_ICON"))
    check(icon, "the taskbar shows the game's icon at 32 x 32 and 16 x 16")
    motif = run("xprop", "-id", window, "_MOTIF_WM_HINTS").split("=")[1].split(",")
    check(int(motif[1], 16) == 0x24, f"window functions are move and close only ({motif[1]})")
    check(int(motif[2], 16) == 0x0e, f"title bar without a menu button ({motif[2]})")
    holds_its_size(game, "icewm")

    controls = game.controls()
    check(len(controls) == len(CONTROLS),
          f"all {len(CONTROLS)} controls of the layout are on the bus, each with its role")
    nameless = [name for name, node in controls.items() if not node.name]
    check(controls and not nameless, f"every control has a name {nameless}")
    check(game.text("Portes") == "20_" and game.text("Eleccio") == "1__",
          "the number fields read their digits, blanks as drawn")

    # A screen reader pressing the hidden "¿Has acertado?" in Setup settles nothing.
    # A press lands a moment later, as an animated click; the start button pressed after it
    # lands after it, so once the game has started the hidden press has been handled.
    game.control("haencertat").queryAction().doAction(0)
    game.control("iniciar").queryAction().doAction(0)
    check(wait_for(lambda: game.showing("Descarta")), "a press over AT-SPI starts the game")
    check(game.text("Partidas") == "0" and game.text("percentatge") == "0 %"
          and not game.showing("Resultat"), "a hidden button pressed over AT-SPI did nothing")
    game.keys("space")  # focus is on the window itself: Space does nothing
    game.keys("Tab", "Tab", "Tab", "space")  # Descarta, Eleccio, then the check box
    check(wait_for(lambda: "checked" in game.states("verdondeesta")), "Space checks the box")
    # Only now, with the keys after it handled, can the first Space be seen to have done nothing.
    check(not game.showing("haencertat"), "Space on the window alone does nothing")
    game.keys("Return")
    check(wait_for(lambda: game.showing("haencertat")), "Enter lets the host discard")
    host, car = game.text("alternativa"), game.text("dondeesta")
    check(host != "1" and car in ("1", host), f"host leaves door {host}, car behind {car}")
    game.screenshot("in-play.png")
    game.keys("Return")
    check(wait_for(lambda: game.showing("Resultat")), "Enter settles the game")
    won = car == "1"
    check(game.text("Resultat") == ("Acertaste!" if won else "Fallaste"), "result named")
    check(game.text("Partidas") == "1" and game.text("Aciertos") == ("1" if won else "0"),
          "tallies counted")
    check(game.text("percentatge") == ("100.00 %" if won else ".00 %"), "success rate shown")
    game.screenshot("result.png")
    game.keys("Return")
    check(wait_for(lambda: game.showing("Descarta")), "Enter starts the next game")

    game.keys("alt+F4")
    check(game.wait_exit() == 0, "Alt+F4 ends the program with exit code 0")
    errors = game.process.stderr.read()
    check(errors == "", f"nothing printed on stderr {errors!r}")


def holds_its_size(game, desktop, keeps_place=True):
    """A maximize or fullscreen request sent as a client message, and a resize asked by a
    client: the window comes back to its size, and where the window manager keeps a state for
    it, to its place."""
    window = game.window
    # The frame matters only where the place is checked; fluxbox does not always tell its
    # extents (once none within 10 s on Debian 13).
    geometry = window_geometry if keeps_place else lambda w: (client_geometry(w), None)
    client, frame = geometry(window)
    for state in ("maximized_vert,maximized_horz", "fullscreen", None):
        if state:
            run("wmctrl", "-i", "-r", window, "-b", "add," + state)
        else:
            run("xdotool", "windowsize", window, "600", "500")
        # Wait until the window manager has answered: a new size, or a state, or a while.
        wait_for(lambda: geometry(window)[0][2:] != client[2:]
                 or "_NET_WM_STATE_" in run("xprop", "-id", window, "_NET_WM_STATE"), 1.0)
        back = wait_for(lambda: geometry(window)[0][2:] == client[2:]
                        and (not keeps_place or geometry(window) == (client, frame))
                        and "MAXIMIZED" not in run("xprop", "-id", window, "_NET_WM_STATE")
                        and "FULLSCREEN" not in run("xprop", "-id", window, "_NET_WM_STATE"))
        what = f"asked for {state}" if state else "resized to 600 x 500 by a client"
        kept = "size and place" if keeps_place else "size"
        check(back, f"{desktop}: {what}, it keeps its {kept} {client} "
                    f"(is {geometry(window)[0]})")
    game.screenshot(f"resized-{desktop}.png")


def under_a_window_manager_that_ignores_size_hints():
    """fluxbox lets a client resize a window of fixed size and moves it to maximize it."""
    home = os.path.join(ARTIFACTS, "fluxbox-home")
    os.makedirs(os.path.join(home, ".fluxbox"), exist_ok=True)
    with open(os.path.join(home, ".fluxbox", "overlay"), "w") as overlay:
        overlay.write("background: none\n")  # no message about a missing wallpaper
    fluxbox = Display(("env", "HOME=" + home, "fluxbox"))
    try:
        game = Game()
        holds_its_size(game, "fluxbox", keeps_place=False)  # it moves a window to maximize it
        game.keys("alt+F4")
        check(game.wait_exit() == 0, "fluxbox: Alt+F4 ends the program with exit code 0")
    finally:
        fluxbox.close()


def error_box():
    game = Game()
    game.keys("Tab", "Delete", "Return")
    box = wait_for(lambda: game.find_window("^Trivanel$"))
    check(box is not None, "the error box opens under the application title")
    box_state = run("xprop", "-id", box, "_NET_WM_STATE")
    check("SKIP_TASKBAR" in box_state and "MODAL" in box_state,
          f"the box is modal and off the taskbar ({box_state.strip()})")
    box_motif = run("xprop", "-id", box, "_MOTIF_WM_HINTS").split("=")[1].split(",")
    check(int(box_motif[2], 16) == 0x0e, f"the box's title bar has no menu button ({box_motif[2]})")
    transient = run("xprop", "-id", box, "WM_TRANSIENT_FOR").split()[-1]
    check(int(transient, 16) == int(game.window), "the box belongs to the main window")
    (box_x, box_y, box_w, box_h), _ = window_geometry(box)
    (main_x, main_y, main_w, main_h), _ = window_geometry(game.window)
    check(main_x <= box_x and box_x + box_w <= main_x + main_w and main_y <= box_y
          and box_y + box_h <= main_y + main_h, "the box opens over the main window")
    message = wait_for(lambda: [n.name for n in game.accessibles()
                                if "valid integer" in (n.name or "")])
    # As screen readers are given it: the empty quote named by a word.
    check(message == ["'' (empty) is not a valid integer value."], f"its message ({message})")
    placed_where_drawn(game, box)
    game.screenshot("error-box.png")
    game.keys("Return")
    check(wait_for(lambda: game.find_window("^Trivanel$") is None), "OK closes the box")
    check(wait_for(lambda: "focused" in game.states("Portes")), "the focus returns to the field")
    check(game.showing("iniciar") and not game.showing("Descarta"), "still setting up")
    game.keys("Escape")
    check(wait_for(lambda: game.text("Portes") == "20_"),
          "Escape after the box restores what the field held when it took the focus")

    # The close box, at the right end of icewm's title bar.
    client, frame = window_geometry(game.window)
    run("xdotool", "mousemove", str(client[0] + client[2] - 8), str(frame[1] + 12), "click", "1")
    check(game.wait_exit() == 0, "the close box ends the program with exit code 0")


def closing_while_the_error_box_is_open():
    for how in ("close box", "taskbar menu"):
        game = Game()
        game.keys("Tab", "Delete", "Return")
        check(wait_for(lambda: game.find_window("^Trivanel$")) is not None, f"{how}: the box is open")
        if how == "close box":
            client, frame = window_geometry(game.window)
            run("xdotool", "mousemove", str(client[0] + client[2] - 8), str(frame[1] + 12), "click", "1")
        else:  # as a taskbar's Close asks the window manager
            run("wmctrl", "-i", "-c", game.window)
        check(game.wait_exit() == 0, f"{how}: closing the main window under the box ends with 0")
        errors = game.process.stderr.read()
        check(errors == "", f"{how}: nothing printed on stderr {errors!r}")


def decimal_comma():
    game = Game(LC_ALL="es_ES.UTF-8")
    game.keys("Return", "Return", "Return")
    rate = wait_for(lambda: game.showing("Resultat") and game.text("percentatge"))
    check(rate in ("100,00 %", ",00 %"), f"decimal comma under es_ES ({rate})")
    game.process.terminate()
    game.wait_exit()


def scaled(value, text_height):
    """value * text_height / 13, rounded halves away from zero, as the layout scales."""
    return (2 * value * text_height + 13) // 26


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def placed_where_drawn(game, box, name="96dpi"):
    """The main window's and the box's accessible extents are their client areas as drawn, so
    that a screen reader's review position and click land on them."""
    for title, window in (("Trivanel?", game.window), ("Trivanel", box)):
        drawn, _ = window_geometry(window)
        told = wait_for(lambda: [extents(n) for n in game.accessibles()
                                 if n.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_ALERT)
                                 and n.name == title])
        close = len(told) == 1 and all(abs(a - b) <= 1 for a, b in zip(told[0], drawn))
        check(close, f"{name}: {title!r} told at {told} where drawn at {drawn}")


def other_resolutions():
    """Xft.dpi as desktops publish it, and once the factors a Plasma session exports."""
    runs = [(120, 16, {}), (144, 20, {}), (192, 27, {}), (144, 20, {"QT_SCREEN_SCALE_FACTORS": "1.5"})]
    for dpi, text_height, environment in runs:
        name = f"{dpi}dpi" + ("-plasma" if environment else "")
        run("sh", "-c", f"echo 'Xft.dpi: {dpi}' | xrdb -merge")
        game = Game(**environment)
        client, frame = window_geometry(game.window)
        size = (scaled(335, text_height), scaled(391, text_height))
        check(frame == (239, 107) and client[2:] == size,
              f"{name}: frame at 239,107 (is {frame}), client {size} (is {client[2:]})")
        for control, design in (("Portes", (128, 8, 24, 21)), ("iniciar", (208, 8, 105, 25)),
                                ("Label3", (112, 328, None, 13))):
            expected = tuple(None if v is None else scaled(v, text_height) for v in design)
            expected = (client[0] + expected[0], client[1] + expected[1]) + expected[2:]
            actual = extents(game.control(control))
            if design[2] is None:  # a label's width is its text's
                actual = actual[:2] + (None,) + actual[3:]
            check(actual == expected, f"{name}: {control} at {expected} (is {actual})")
        label, field = extents(game.control("Label1")), extents(game.control("Portes"))
        check(label[0] + label[2] <= field[0], f"{name}: the label ends before its field")
        # Flat review puts two objects on one line when their middles are at most 5 px apart;
        # a field counts by its text's line.
        text = game.control("Portes").queryText()
        line = text.getRangeExtents(0, text.characterCount, pyatspi.DESKTOP_COORDS)
        apart = abs((label[1] + label[3] / 2) - (line[1] + line[3] / 2))
        check(apart <= 5, f"{name}: the label {label} on the line of its field's text {line}")

        game.keys("Return", "Return")
        check(wait_for(lambda: game.showing("haencertat")), f"{name}: Enter starts and discards")
        game.keys("Return")
        check(wait_for(lambda: game.showing("Resultat")) and game.text("Partidas") == "1",
              f"{name}: Enter settles the game")
        game.screenshot(f"result-{name}.png")
        game.keys("Return", "Tab", "Tab", "Delete", "Return")
        box = wait_for(lambda: game.find_window("^Trivanel$"))
        check(box is not None, f"{name}: a blank door opens the error box")
        placed_where_drawn(game, box, name)
        game.screenshot(f"error-box-{name}.png")
        game.keys("Return")
        check(wait_for(lambda: game.find_window("^Trivanel$") is None), f"{name}: OK closes it")
        game.keys("alt+F4")
        check(game.wait_exit() == 0, f"{name}: Alt+F4 ends the program with exit code 0")
    run("sh", "-c", "echo 'Xft.dpi: 96' | xrdb -merge")


display = Display()
try:
    for scenario in (window_frame_and_a_game, error_box, closing_while_the_error_box_is_open,
                     decimal_comma, other_resolutions):
        scenario()
finally:
    display.close()
under_a_window_manager_that_ignores_size_hints()

finish()
