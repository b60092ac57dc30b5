#!/usr/bin/python3
"""The real program heard through the real screen reader: Orca, with speech-dispatcher writing
every utterance to a file, under Xvfb and icewm. The game starts first, while the bus says
accessibility is off, and Orca after it, as when a player turns the screen reader on later.

Run inside a private D-Bus session: dbus-run-session -- test_screen_reader.py GAME ARTIFACTS
"""
import os
import subprocess
import sys
import tempfile

import pyatspi

from checks import check, finish, run, wait_for

GAME, ARTIFACTS = sys.argv[1], sys.argv[2]
# The window's children on the accessibility bus, in creation order.
ALTERNATIVA, RESULTAT, PERCENTATGE, PORTES = 6, 7, 8, 16






class Speech:
    """speech-dispatcher with one output module, which appends each utterance to a file."""

    def __init__(self, work):
        self.file = os.path.join(work, "speech.txt")
        open(self.file, "w").close()
        config = os.path.join(work, "speechd")
        os.makedirs(os.path.join(config, "modules"))
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                       'AddModule "textlog" "sd_generic" "textlog.conf"\n'
                       'DefaultModule textlog\n')
        with open(os.path.join(config, "modules", "textlog.conf"), "w") as conf:
            conf.write(f'GenericExecuteSynth "printf \'%s\\\\n\' \\\'$DATA\\\' >> {self.file}"\n'
                       'GenericLanguage "en" "en" "utf-8"\nGenericLanguage "es" "es" "utf-8"\n'
                       'AddVoice "en" "MALE1" "en"\nAddVoice "es" "MALE1" "es"\n')
        socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speechd.sock")
        self.process = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-C", config, "-S", socket, "-L", work],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["SPEECHD_ADDRESS"] = "unix_socket:" + socket
        # A screen reader that finds no socket yet starts a speech-dispatcher of its own, which
        # writes nothing here.
        if not wait_for(lambda: os.path.exists(socket), 30):
            raise RuntimeError("speech-dispatcher did not open its socket")
        self.mark = 0

    def lines(self):
        with open(self.file, encoding="utf-8", errors="replace") as spoken:
            return spoken.read().splitlines()

    def since_mark(self):
        """What was said since the last mark, on one line with single spaces."""
        return " ".join(" ".join(self.lines()[self.mark:]).split())

    def heard(self, text, seconds=30.0):
        return wait_for(lambda: text in self.since_mark(), seconds)

    def set_mark(self):
        self.mark = len(self.lines())




def keys(*names):
    for name in names:
        run("xdotool", "key", "--delay", "30", name)


def set_status(name, value):
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:" + name,
        "variant:boolean:" + value)


os.makedirs(ARTIFACTS, exist_ok=True)
work = tempfile.mkdtemp(prefix="trivanel-orca-")
runtime = os.path.join(work, "runtime")
os.mkdir(runtime, 0o700)
os.environ.update(XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(work, "config"),
                  XDG_DATA_HOME=os.path.join(work, "data"), XDG_CACHE_HOME=os.path.join(work, "cache"))
os.environ.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)

read_end, write_end = os.pipe()
xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                         "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
os.close(write_end)
with os.fdopen(read_end) as pipe:
    os.environ["DISPLAY"] = ":" + pipe.readline().strip()
wm = subprocess.Popen(["icewm"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
speech = Speech(work)
processes = [xvfb, wm, speech.process]

try:
    # The accessibility bus is up and says accessibility is off, as on a desktop before the
    # player turns the screen reader on.
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.a11y.Bus.GetAddress")
    set_status("IsEnabled", "false")
    game = subprocess.Popen([GAME], env=dict(os.environ, QT_QPA_PLATFORM="xcb"),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    processes.insert(0, game)
    def frame():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == game.pid:
                return next((w for w in app if w is not None and w.name == "Trivanel?"), None)
        return None

    window = wait_for(frame, 30)
    check(window is not None and window.getRoleName() == "frame", "the window is a frame")
    child = lambda index: window.getChildAtIndex(index)
    iniciar = 14
    check(wait_for(lambda: child(iniciar).getState().contains(pyatspi.STATE_FOCUSED), 30),
          "the game is open, its start button focused, before the screen reader starts")

    os.makedirs(os.path.join(work, "orca"))
    # Orca 43 now and then stops in its own start-up, before it says a word or looks at any
    # program (its debug log ends at "Runtime settings set."); such a start is ended and Orca
    # started again.
    for attempt in range(3):
        orca = subprocess.Popen(["orca", "-u", os.path.join(work, "orca"),
                                 "--debug-file=" + os.path.join(ARTIFACTS, "orca-debug.txt")],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.insert(0, orca)
        if speech.heard("Screen reader on.", seconds=20):
            break
        print(f"note  Orca said nothing in its start number {attempt + 1}; started again")
        orca.kill()
        orca.wait()
    check(speech.heard("Trivanel? frame") and speech.heard("Iniciar juego push button"),
          f"Orca started later hears the window and its focused button {speech.lines()}")

    # "100" typed into Portes, read back whole when the focus comes back to it.
    speech.set_mark()
    keys("Tab")
    check(speech.heard("20_ selected"), f"Portes read with its blank ({speech.since_mark()!r})")
    keys("1", "0", "0")
    check(speech.heard("1 0 0"), f"each digit echoed ({speech.since_mark()!r})")
    keys("Tab")
    check(speech.heard("Ver donde está check box"), "Tab leaves the field")
    keys("shift+Tab")
    check(speech.heard("100 selected"), f"100 typed into Portes heard whole ({speech.since_mark()!r})")

    # Its text interface answers at every offset and boundary, the end included.
    text = child(PORTES).queryText()
    answers = []
    for offset in range(text.characterCount + 1):
        attributes, start, end = text.getAttributeRun(offset, False)
        answers.append((start, end) == (0, 3))
        for boundary in (pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START,
                         pyatspi.TEXT_BOUNDARY_WORD_END, pyatspi.TEXT_BOUNDARY_SENTENCE_START,
                         pyatspi.TEXT_BOUNDARY_SENTENCE_END, pyatspi.TEXT_BOUNDARY_LINE_START,
                         pyatspi.TEXT_BOUNDARY_LINE_END):
            for ask in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
                piece, start, end = ask(offset, boundary)
                answers.append(0 <= start <= end <= 3 and piece == "100"[start:end])
    check(len(answers) == 4 * 22 and all(answers),
          f"the field's text answers at every offset and boundary ({answers.count(False)} wrong)")

    # A whole game by Enter alone.
    speech.set_mark()
    keys("Return")
    check(speech.heard("Juego de 100 puertas iniciado. Elige puerta, de 1 a 100."),
          f"the start is heard ({speech.since_mark()!r})")
    speech.set_mark()
    keys("Return")
    check(wait_for(lambda: child(ALTERNATIVA).getState().contains(pyatspi.STATE_SHOWING), 30),
          "the host has discarded")
    host = child(ALTERNATIVA).name
    check(speech.heard(f"El presentador deja cerrada la puerta {host}."),
          f"the host's door {host} is heard ({speech.since_mark()!r})")
    speech.set_mark()
    keys("Return")
    check(wait_for(lambda: child(RESULTAT).getState().contains(pyatspi.STATE_SHOWING), 30),
          "the game is settled")
    outcome, rate = child(RESULTAT).name, child(PERCENTATGE).name
    won = "1" if outcome == "Acertaste!" else "0"
    check(speech.heard(f"{outcome} Total aciertos : {won}. Total partidas: 1. {rate}"),
          f"outcome, tallies and rate heard ({speech.since_mark()!r})")
    speech.set_mark()
    keys("Return")
    check(speech.heard("Otra partida iniciada."), f"the next game is heard ({speech.since_mark()!r})")
    # "Where am I" reads what the window shows now.
    speech.set_mark()
    keys("KP_Enter")
    check(speech.heard("Trivanel? frame Otra partida iniciada."),
          f"where am I reads the present step ({speech.since_mark()!r})")

    with open(os.path.join(ARTIFACTS, "speech.txt"), "w") as copy:
        copy.write("\n".join(speech.lines()) + "\n")
    game.terminate()
    # Qt says so when the screen reader is slow to answer for a key it was shown first, or
    # answers after Qt has given up on that key and delivered it.
    slow_screen_reader = ("QSpiApplication::keyEventError",
                          "QSpiApplication::notifyKeyboardListenerCallback with no queued key")
    errors = [line for line in game.communicate(timeout=10)[1].splitlines()
              if not line.startswith(slow_screen_reader)]
    check(errors == [], f"nothing else printed on stderr {errors!r}")
finally:
    for process in processes:
        process.terminate()
    for process in processes:
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()

finish()
