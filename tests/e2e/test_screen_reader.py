#!/usr/bin/python3
"""The real program heard through the real screen reader: Orca, with speech-dispatcher writing
every utterance to a file, under Xvfb and icewm. The game starts first, while the bus says
accessibility is off, and Orca after it, as when a player turns the screen reader on later.
Orca's "where am I" (keypad Enter) is pressed many times in every phase while busy loops and
short-lived processes load the machine: it must never play a step.

Run inside a private D-Bus session: dbus-run-session -- test_screen_reader.py GAME ARTIFACTS
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

from accessibles import application_of
from checks import check, finish, run, wait_for

GAME, ARTIFACTS = sys.argv[1], sys.argv[2]
# The window's children on the accessibility bus, in creation order.
PARTIDAS, ALTERNATIVA, RESULTAT, PERCENTATGE = 5, 6, 7, 8
HAENCERTAT, DESCARTA, PRESENTADOR, INICIAR, UNALTREPARTIDA, PORTES, ELECCIO = 10, 11, 13, 14, 15, 16, 17
WHERE_AM_I_PRESSES = 30


def other_orca():
    """The process id of an Orca this user already runs, or None: Orca allows one instance."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.stat(f"/proc/{pid}").st_uid != os.getuid():
                continue
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                words = cmdline.read().split(b"\0")
        except OSError:
            continue
        if any(os.path.basename(word) == b"orca" for word in words[:2]):
            return int(pid)
    return None


class Load:
    """Busy loops on every core but one, and a shell that keeps starting and killing processes."""

    def __init__(self):
        busy = ["sh", "-c", "while :; do :; done"]
        churn = ["sh", "-c", "while :; do sleep 1 & kill $!; done"]
        self.processes = [subprocess.Popen(busy) for _ in range(max(1, (os.cpu_count() or 2) - 1))]
        self.processes.append(subprocess.Popen(churn, stderr=subprocess.DEVNULL))

    def stop(self):
        for process in self.processes:
            process.kill()
            process.wait()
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
        # The language each utterance's voice was asked for, one line each (the module puts
        # the text only where $DATA first stands).
        self.languages = os.path.join(work, "languages.txt")
        with open(os.path.join(config, "modules", "textlog.conf"), "w") as conf:
            conf.write(f'GenericExecuteSynth "printf \'%s\\\\n\' \\\'$DATA\\\' >> {self.file}; '
                       f'printf \'%s\\\\n\' \\\'$LANGUAGE\\\' >> {self.languages}"\n'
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
        # speech-dispatcher 0.12's generic module hands the text over in Latin-1.
        with open(self.file, "rb") as spoken:
            return [self.decoded(line) for line in spoken.read().splitlines()]

    @staticmethod
    def decoded(line):
        try:
            return line.decode("utf-8")
        except UnicodeDecodeError:
            return line.decode("latin-1")

    def since_mark(self):
        """What was said since the last mark, on one line with single spaces."""
        return " ".join(" ".join(self.lines()[self.mark:]).split())

    def heard(self, text, seconds=30.0):
        return wait_for(lambda: text in self.since_mark(), seconds)

    def quiet(self, seconds=120.0):
        """Waits until Orca has said nothing new for two seconds: it has answered every key."""
        last = {"count": -1, "since": time.monotonic()}

        def settled():
            count = len(self.lines())
            if count != last["count"]:
                last.update(count=count, since=time.monotonic())
            return time.monotonic() - last["since"] >= 2.0
        return wait_for(settled, seconds)

    def set_mark(self):
        self.mark = len(self.lines())




def keys(*names):
    for name in names:
        run("xdotool", "key", "--delay", "30", name)


def set_status(name, value):
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:" + name,
        "variant:boolean:" + value)


ORCA_MAJOR = int(re.search(r"(\d+)", subprocess.run(
    ["orca", "--version"], capture_output=True, text=True).stdout).group(1))
running = other_orca()
if running:
    print(f"FAIL  another Orca of this user already runs (process {running}); Orca allows one "
          "instance on the machine, so this test cannot start its own")
    sys.exit(1)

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
    # player turns the screen reader on. Its socket goes in this test's own runtime folder:
    # tests run beside it share the one the session bus was started with.
    run("dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
        "/org/freedesktop/DBus", "org.freedesktop.DBus.UpdateActivationEnvironment",
        f"dict:string:string:XDG_RUNTIME_DIR,{runtime}")
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.a11y.Bus.GetAddress")
    set_status("IsEnabled", "false")
    game = subprocess.Popen([GAME], env=dict(os.environ, QT_QPA_PLATFORM="xcb"),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    processes.insert(0, game)
    def frame():
        app = application_of(game.pid)
        if app is None:
            return None
        return next((w for w in app if w is not None and w.name == "Trivanel?"), None)

    def shown_on_screen():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Trivanel\\?$"],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    check(wait_for(shown_on_screen, 30),
          "the game is open before the screen reader starts")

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
    # Orca 48 says "button", Orca 43 "push button".
    check(wait_for(lambda: any(said in speech.since_mark() for said in (
              "Iniciar juego push button", "Iniciar juego button")), 30),
          f"Orca started later hears the window and its focused button {speech.lines()}")
    window = wait_for(frame, 30)
    check(window is not None and window.getRoleName() == "frame", "the window is a frame")
    child = lambda index: window.getChildAtIndex(index)

    # "100" typed into Portes, read back whole when the focus comes back to it.
    speech.set_mark()
    keys("Tab")
    check(speech.heard("20_ selected"), f"Portes read with its blank ({speech.since_mark()!r})")
    keys("1", "0", "0")
    # Orca may say the selection gone between two digits.
    said_digits = lambda: [word for word in speech.since_mark().split()
                           if len(word) == 1 and word.isdigit()]
    echoed = wait_for(lambda: said_digits()[-3:] == ["1", "0", "0"], 30)
    if not echoed and ORCA_MAJOR >= 48:
        # Orca 48 speaks every digit as its key is pressed (its debug log has each), then
        # "Text unselected." for the selection the first one replaced, which now and then cuts
        # off an echo still waiting; a stock line edit loses one the same way. The field's
        # value is checked whole just below.
        print(f"known Orca {ORCA_MAJOR}'s speech lost a digit's echo ({speech.since_mark()!r})")
    else:
        check(echoed, f"each digit echoed ({speech.since_mark()!r})")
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

    def phase():
        """The phase as the window shows it, with the games played."""
        showing = lambda index: child(index).getState().contains(pyatspi.STATE_SHOWING)
        shown = [name for name, index in (("choosing", DESCARTA), ("deciding", HAENCERTAT),
                                          ("result", UNALTREPARTIDA)) if showing(index)]
        return (shown[0] if shown else "setup", child(PARTIDAS).name)

    def heard(text, what):
        check(speech.heard(text), f"{what}: {text!r} ({speech.since_mark()!r})")

    def focused():
        return next((i for i in range(window.childCount)
                     if child(i).getState().contains(pyatspi.STATE_FOCUSED)), None)

    def focus(index):
        """Tab until the control has the focus; each key may wait behind the screen reader's
        answers to earlier ones."""
        for _ in range(12):
            before = focused()
            if before == index:
                return True
            keys("Tab")
            wait_for(lambda: focused() != before, 30)
        return False

    presses = {"tried": 0, "reached": 0}

    def flat_review_lines(key, times):
        """What flat review says from its top line on, `key` pressed `times` times; each press
        is answered before the next, as a key pressed while Orca speaks cuts the line short."""
        keys("KP_Subtract", *["KP_Home"] * 8)
        check(speech.quiet(), "Orca has reached the top line in flat review")
        speech.set_mark()
        for _ in range(times):
            keys(key)
            speech.quiet()
        lines = speech.lines()[speech.mark:]
        keys("KP_Subtract")
        check(speech.heard("Leaving flat review."), "flat review left")
        return lines

    def flat_review(*texts):
        """Flat review, walked from the top line to the bottom one, reads every text."""
        walked = " ".join(" ".join(flat_review_lines("KP_Page_Up", 10)).split())
        for text in texts:
            check(text in walked, f"flat review reads {text!r} ({walked!r})")

    def where_am_i_under_load(step):
        """KP_Enter pressed many times beside a loaded machine changes nothing, and reads the
        present step."""
        before = phase()
        load = Load()
        try:
            speech.set_mark()
            for _ in range(WHERE_AM_I_PRESSES):
                run("xdotool", "key", "KP_Enter")
                presses["tried"] += 1
            check(speech.quiet(), f"Orca has answered {WHERE_AM_I_PRESSES} presses in {before[0]}")
        finally:
            load.stop()
        speech.set_mark()
        keys("KP_Enter")
        heard(step, f"where am I in {before[0]} reads the present step")
        after = phase()
        if after != before:
            presses["reached"] += 1
        check(after == before, f"{WHERE_AM_I_PRESSES + 1} presses of KP_Enter in {before[0]} "
                               f"changed nothing ({before} then {after})")

    # A refused door count, then a whole game with a refused door, Escape, 150 and a switch.
    where_am_i_under_load("Número de puertas")
    speech.set_mark()
    keys("1", "Return")
    heard("Sin cambios: el número de puertas va de 2 a 999.", "a refused door count is told")
    speech.set_mark()
    keys("Escape")
    heard("Restaurado: 100", "Escape's restore is heard")
    keys("Tab", "shift+Tab", "2", "0", "0")
    speech.set_mark()
    keys("Return")
    heard("Juego de 200 puertas iniciado. Elige puerta, de 1 a 200.", "the start is heard")
    where_am_i_under_load("Juego de 200 puertas iniciado.")
    check(focus(ELECCIO), "Tab reaches the door field")
    speech.set_mark()
    keys("0", "Return")
    heard("Sin cambios: la puerta va de 1 a 200.", "a refused door is told")
    check(phase()[0] == "choosing", "the refused door changed nothing")
    speech.set_mark()
    keys("Escape")
    heard("Restaurado: 1 vacío vacío", "Escape's restore in the door field is heard")
    # A blank door: the error box is read, its empty quote by a word, and closed with Enter.
    keys("Tab", "shift+Tab", "Delete")
    speech.set_mark()
    keys("Return")
    heard("'' (empty) is not a valid integer value.", "the error box's message")
    check(speech.quiet(), "Orca has read the error box")
    speech.set_mark()
    keys("Return")
    check(speech.quiet(), "Orca has told the box closed")
    closed = speech.since_mark()
    check("Elige puerta" in closed and "iniciado" not in closed,
          f"the closed box gives the field back and the step is not read again ({closed!r})")
    keys("1", "5", "0")
    speech.set_mark()
    keys("KP_Enter")
    heard("150", "where am I after typing 150 reads 150")
    speech.set_mark()
    keys("Return")
    check(wait_for(lambda: phase()[0] == "deciding", 30), "the host has discarded")
    host = child(ALTERNATIVA).name
    heard(f"Tu puerta es la 150. El presentador deja cerrada la puerta {host}.",
          "the player's door and the host's are heard")
    where_am_i_under_load(f"El presentador deja cerrada la puerta {host}.")
    flat_review(host, "Me quedo con mi elección", "Cojo la puerta del presentador",
                "¿Has acertado?")
    check(focus(HAENCERTAT), "Tab reaches the settle button")
    keys("Tab", "Down")
    check(wait_for(lambda: child(PRESENTADOR).getState().contains(pyatspi.STATE_FOCUSED), 10),
          "an arrow reaches the host's door")
    speech.set_mark()
    keys("space")
    check(speech.heard("Cojo la puerta del presentador"), "the switch is heard")
    # Orca 48 keeps what it made of an object's description for up to 2 s, also when told the
    # description changed; flat review has just read the window's.
    check(speech.quiet(), "Orca has said the switch")
    speech.set_mark()
    keys("Return")
    check(wait_for(lambda: phase()[0] == "result", 30), "the game is settled")
    outcome, rate = child(RESULTAT).name, child(PERCENTATGE).name
    won = "1" if outcome == "Acertaste!" else "0"
    heard(f"{outcome} Tu puerta era la {host}. Total aciertos {won}. Total partidas 1. {rate}",
          "outcome, the player's door, tallies and rate")
    where_am_i_under_load(f"{outcome} Tu puerta era la {host}.")
    flat_review(outcome, "Otra partida", f"Total aciertos {won}", "Total partidas 1")
    speech.set_mark()
    keys("Return")
    heard(f"Otra partida iniciada. Elige puerta, de 1 a 200. Queda escrita la {host}.",
          "the next game and the door in the field are heard")

    # A whole game by Enter alone.
    speech.set_mark()
    keys("Return")
    check(wait_for(lambda: phase()[0] == "deciding", 30), "the host has discarded again")
    host = child(ALTERNATIVA).name
    heard(f"El presentador deja cerrada la puerta {host}.", "the host's door is heard")
    speech.set_mark()
    keys("Return")
    check(wait_for(lambda: phase()[0] == "result", 30), "the second game is settled")
    outcome, rate = child(RESULTAT).name, child(PERCENTATGE).name
    heard(f"{outcome} Tu puerta era la", "the second outcome is heard")
    heard(f"Total partidas 2. {rate}", "the tallies after two games")
    speech.set_mark()
    keys("Return")
    heard("Otra partida iniciada.", "the next game is heard")
    check(speech.quiet(), "Orca has said the next game")  # and has let go of what it made
    speech.set_mark()
    keys("KP_Enter")
    heard("Trivanel? frame Otra partida iniciada.", "where am I reads the present step")
    check(speech.quiet(), "Orca has answered where am I after the next game")
    check("Tu puerta era" not in speech.since_mark(),
          f"where am I reads no earlier step ({speech.since_mark()!r})")
    print(f"note  KP_Enter pressed {presses['tried'] + 4} times, "
          f"{presses['reached']} reached the game")

    with open(os.path.join(ARTIFACTS, "speech.txt"), "w") as copy:
        copy.write("\n".join(speech.lines()) + "\n")
    with open(speech.languages) as told:
        languages = told.read().split()
    print(f"note  the voice's language asked of speech-dispatcher, per utterance: "
          f"{ {language: languages.count(language) for language in set(languages)} }")
    game.terminate()
    # Qt says so when the screen reader is slow to answer for a key it was shown first, or
    # answers after Qt has given up on that key and delivered it.
    slow_screen_reader = ("QSpiApplication::keyEventError",
                          "QSpiApplication::notifyKeyboardListenerCallback with no queued key")
    errors = [line for line in game.communicate(timeout=10)[1].splitlines()
              if not line.startswith(slow_screen_reader)]
    check(errors == [], f"nothing else printed on stderr {errors!r}")

    # At 144 dpi flat review reads the door count's label, its field and the start button on
    # one line, as at 96 dpi.
    run("sh", "-c", "echo 'Xft.dpi: 144' | xrdb -merge")
    speech.set_mark()
    large = subprocess.Popen([GAME], env=dict(os.environ, QT_QPA_PLATFORM="xcb"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.insert(0, large)
    check(wait_for(lambda: "Iniciar juego" in speech.since_mark(), 30),
          "Orca hears the window at 144 dpi")
    check(speech.quiet(), "Orca has read the window at 144 dpi")
    lines = flat_review_lines("KP_Up", 1)  # KP_Up reads the present line
    top = [line for line in lines if "Número de puertas" in line]
    check(top and all("Iniciar juego" in line for line in top),
          f"at 144 dpi the label, its field and the button are one line ({lines!r})")
finally:
    for process in processes:
        process.terminate()
    for process in processes:
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()

finish()
