#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An operator's day in one sequence, against korvex-sim with noise on (every
frame its own values), driven through the accessibility bus and the keyboard.
After each step, what the screen shows is checked against the sensor's trace:
every display on the screen draws the last frame's value, bars are filled to
it, the TRIG LED shows its state (grey once old), the record file holds the
frames of the record, a check box switched as a screen reader switches it
is in force, and the marks and questions of unsent edits are there.

The numbers are read from the screen's pixels, not from the accessibility bus
(a display can tell the bus a number it does not draw). The glyphs are learnt
from the screen itself: each display is cut into its glyphs (runs of columns
with ink); a glyph seen where the trace says which character stands there
becomes a picture of that character for its font size, unless it looks like
another character's picture, and from then on every glyph of that size must be
nearer to the pictures of the character the trace expects there than to any
other's. A display that draws another number than the trace's (0.0 for 85.2,
an old frame's number, a number not drawn at all) draws other glyphs or
another count of them.

Arguments: the program's folder (its record file), the sensor's trace file, a
folder for screenshots or "-". KORVEX_DAY_SKIP names steps not to check (comma
separated). Prints "ok: ..." and ends with 0, or prints what is wrong and ends with 1.
"""
import os
import subprocess
import sys
import time

import pyatspi
from atspi_tree import app, rect, showing, text_of, window  # noqa: F401

MAIN = "KORVEX-2DEV-Rerer V4.8"
DEADLINE_S = 30.0  # for every wait: an event, not a speed (the machine may be loaded)
DRAWN_S = 10.0  # for a display to draw the last frame after the run has ended
FRAMES_OF_GO = 10  # frames a GO runs before STOP
INK_SHARE = 0.5  # a pixel is ink when it differs from the field by half the text's contrast
# Shares of a glyph's pixels that differ from a picture: a glyph of the same
# character differs by up to about 0.12 (it falls on fractions of a pixel, or is
# grey), two characters of the same font by 0.25 (9 and 0) and more. A glyph
# must be nearer to the pictures of the character expected than to any other's.
GLYPH_MISMATCH = 0.1  # a glyph farther from its character's pictures is kept as one more
LOOKS_LIKE = 0.15  # a first glyph this near to another character's picture is that character
BAR_MAX = 4095  # the channel bars' range
BAR_SLACK_PX = 3
LED_LIT = (0x00, 0xE0, 0x00)
LED_DARK = (0x40, 0x40, 0x40)
OLD_GREY = (0x9A, 0x9A, 0x9A)
SELECTION = (0x30, 0x8C, 0xC6)  # a selected cell
MARK_BACKGROUND = (0xFF, 0xE2, 0x7A)  # the mark of an edited parameter field that was not sent
DATA_COMMAND = 5
RECORD_VALUES = 3

program_dir, trace_path = sys.argv[1], sys.argv[2]
shots = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] != "-" else None
RECORD_FILE = os.path.join(program_dir, "RecordFile.dat")  # the recorder's default file
skipped = set(s for s in os.environ.get("KORVEX_DAY_SKIP", "").split(",") if s)
problems = []
passed = []
step_name = "start"
problems_before = 0

# The displays of the data panel and what of a frame they show: (word, tenths).
DISPLAYS = {"CH_REF": (2, False), "CH_DIR": (3, False), "CH_DIF": (4, False), "NORM": (5, False),
            "INT": (6, False), "GF": (7, True), "V-No:": (8, False), "TEMP": (9, False), "PP": (11, True)}
BARS = {"CH_REF bar": 2, "CH_DIR bar": 3, "CH_DIF bar": 4}


def problem(text):
    problems.append("%s: %s" % (step_name, text))


def shot(name):
    if shots:
        subprocess.run(["import", "-window", "root", "%s/%s.png" % (shots, name)])


def wait(what, cond, limit=DEADLINE_S):
    end = time.time() + limit
    while time.time() < end:
        try:
            v = cond()
        except Exception:  # the tree changes under us while a window opens
            v = None
        if v:
            return v
        time.sleep(0.1)
    shot("failed-" + step_name)
    print("\n".join("FAIL: " + p for p in problems))
    raise SystemExit("FAIL: %s: waited %.0f s for %s" % (step_name, limit, what))


# --- the accessibility tree ------------------------------------------------------


def find_all(root, role, name, out):
    if root is None:
        return out
    for c in root:
        if c is None or not showing(c):
            continue
        if c.getRoleName() == role and (name is None or c.name == name):
            out.append(c)
        find_all(c, role, name, out)
    return out


def find(root, role, name):
    """The showing object of this role and name below root."""
    hits = find_all(root, role, name, [])
    return hits[0] if hits else None


def press(title, name):
    b = wait("button '%s' in '%s'" % (name, title), lambda: find(window(title), "push button", name))
    act = b.queryAction()
    for i in range(act.nActions):
        if act.getName(i).lower() in ("press", "toggle"):
            act.doAction(i)
            return
    raise SystemExit("FAIL: '%s' cannot be pressed" % name)


def focus(a):
    a.queryComponent().grabFocus()
    wait("focus on '%s'" % a.name, lambda: a.getState().contains(pyatspi.STATE_FOCUSED))


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "50"] + list(keys))


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "50", text])


def choose(ring_name, want, note=None):
    """Moves a ring of the main window to its item want with the keyboard; a
    message box titled note comes at the first move and is answered."""
    ring = wait("ring '%s'" % ring_name, lambda: find(window(MAIN), "combo box", ring_name))
    focus(ring)
    for _ in range(10):
        if text_of(ring) == want:
            return
        before = text_of(ring)
        key("Down")
        wait("ring '%s' to leave '%s'" % (ring_name, before), lambda: text_of(ring) != before)
        if note is not None and answer_box(note, "OK") is None:
            problem("no '%s' box after %s changed" % (note, ring_name))
        note = None
    problem("ring %s never showed %s" % (ring_name, want))


def answer_box(title, button, limit=DEADLINE_S):
    """Presses button of the message box titled title once it is there; its text, or None."""
    end = time.time() + limit
    while time.time() < end:
        try:  # the tree changes under us while a box opens
            w = window(title)
            b = w and find(w, "push button", button)
            texts = [l.name for l in find_all(w, "label", None, []) if l.name] if b else []
        except Exception:
            b = None
        if b:
            press(title, button)
            wait("'%s' to close" % title, lambda: window(title) is None or not find(window(title), "push button", button))
            return " ".join(texts)
        time.sleep(0.1)
    return None


def shown_window(title):
    return wait("the window '%s'" % title, lambda: window(title))


def status_line():
    bars = find_all(window(MAIN), "status bar", None, [])
    return bars[0].name if bars else ""


# --- the sensor's trace ----------------------------------------------------------
def data_frames():
    """The data frames the sensor sent, oldest first, each as its 18 words."""
    frames = []
    with open(trace_path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 4 + 36 or parts[1] not in ("ANSWER", "STREAM"):
                continue
            b = [int(x, 16) for x in parts[4:40]]
            words = [b[2 * i] << 8 | b[2 * i + 1] for i in range(18)]
            if words[0] == 0x00AA and words[1] == DATA_COMMAND:
                frames.append(words)
    return frames


def shown_text(words, name, table=DISPLAYS):
    word, tenths = table[name]
    return "%.1f" % (words[word] / 10.0) if tenths else "%d" % words[word]


def run_until_frames(start_title, start_button, stop_title, stop_button, count=FRAMES_OF_GO):
    before = len(data_frames())
    press(start_title, start_button)
    wait("%d frames after %s" % (count, start_button), lambda: len(data_frames()) >= before + count)
    press(stop_title, stop_button)
    # the loop ends after the cycle in progress: the trace stops growing
    last = [-1]

    def quiet():
        n = len(data_frames())
        same = n == last[0]
        last[0] = n
        time.sleep(0.3)
        return same
    wait("the frames to end after %s" % stop_button, quiet)
    return len(data_frames()) - before


# --- the screen ----------------------------------------------------------------------
class Screen:
    """One screenshot of the whole screen, its pixels as (r, g, b)."""

    def __init__(self):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True).stdout
        fields, pos = [], 0
        while len(fields) < 4:  # P6, width, height, maximum
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def area(self, r, inset):
        x, y, w, h = r
        return [[self.pixel(c, l) for c in range(x + inset, x + w - inset)] for l in range(y + inset, y + h - inset)]


def most_common(rows):
    counts = {}
    for row in rows:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    return max(counts, key=counts.get)


def differ(a, b):
    return max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2]))


def glyphs_of(rows):
    """The glyphs drawn in a field: (height of the text, [glyph pictures]), left to right."""
    field = most_common(rows)
    contrast = max(differ(p, field) for row in rows for p in row)
    if contrast < 40:
        return 0, []
    ink = [[differ(p, field) >= INK_SHARE * contrast for p in row] for row in rows]
    lines = [i for i, row in enumerate(ink) if any(row)]
    top, bottom = lines[0], lines[-1]
    columns = [any(ink[l][c] for l in range(top, bottom + 1)) for c in range(len(ink[0]))]
    glyphs, c = [], 0
    while c < len(columns):
        if not columns[c]:
            c += 1
            continue
        start = c
        while c < len(columns) and columns[c]:
            c += 1
        glyphs.append(tuple("".join("#" if ink[l][x] else "." for x in range(start, c))
                            for l in range(top, bottom + 1)))
    return bottom - top + 1, glyphs


def mismatch(a, b):
    """The share of pixels in which two glyph pictures differ, the better of
    them placed a pixel left or right (a glyph falls on a fraction of a pixel)."""
    if len(a) != len(b):
        return 9.0
    inked = max(1, sum(r.count("#") for r in a), sum(r.count("#") for r in b))
    best = None
    for shift in (-1, 0, 1):
        width = max(len(a[0]), len(b[0]) + abs(shift)) + 1
        pa = [row.ljust(width, ".") for row in a]
        pb = [(("." * shift + row) if shift >= 0 else row[-shift:]).ljust(width, ".") for row in b]
        differing = sum(1 for ra, rb in zip(pa, pb) for x, y in zip(ra, rb) if x != y)
        best = differing if best is None else min(best, differing)
    return best / inked


pictures = {}  # (text height, character) -> the pictures of its glyphs seen so far


def read_check(name, rows, want):
    """'' when the field draws the text want, else what differs."""
    height, glyphs = glyphs_of(rows)
    if len(glyphs) != len(want):
        return "draws %d glyphs, the sensor's value is '%s'" % (len(glyphs), want)
    learnt = []
    for i, (g, ch) in enumerate(zip(glyphs, want)):
        mine = min((mismatch(g, p) for p in pictures.get((height, ch), [])), default=9.0)
        closest = min(((mismatch(g, p), c) for (h, c), ps in pictures.items() if h == height and c != ch
                       for p in ps), default=(9.0, None))
        if closest[0] < mine and (mine < 9.0 or closest[0] <= LOOKS_LIKE):
            return "glyph %d looks like '%s', the sensor's value is '%s'" % (i + 1, closest[1], want)
        if mine > GLYPH_MISMATCH:  # a new character, or a new look of it (grey, another fraction of a pixel)
            learnt.append(((height, ch), g))
    for k, g in learnt:
        pictures.setdefault(k, []).append(g)
    return ""


def check_displays(root, frame, names=DISPLAYS, table=DISPLAYS, what="the last frame"):
    """Every display of names that the screen shows in root draws the frame's value."""
    found = {}
    for c in find_all(root, "spin button", None, []):  # one walk of the tree: each step is a call on the bus
        if c.name in names and c.name not in found:
            found[c.name] = (c, rect(c))
    if not found:
        problem("no display of %s on the screen" % ", ".join(names))
        return []

    def all_drawn():
        s = Screen()
        wrong = []
        for n, (c, r) in found.items():
            why = read_check(n, s.area(r, 3), shown_text(frame, n, table))
            if why:
                wrong.append("%s %s" % (n, why))
        return wrong
    # the last drawing may still be on its way: wait for it, then say what is wrong
    end = time.time() + DRAWN_S
    wrong = all_drawn()
    while wrong and time.time() < end:
        time.sleep(0.2)
        wrong = all_drawn()
    for w in wrong:
        problem("%s (against %s)" % (w, what))
    return sorted(found)


def check_bars(root, frame):
    s = Screen()
    bars = {b.name: b for b in find_all(root, "progress bar", None, [])}
    for n, word in BARS.items():
        b = bars.get(n)
        if b is None:
            continue
        x, y, w, h = rect(b)
        row = [s.pixel(c, y + h // 2) for c in range(x + 2, x + w - 2)]
        empty = row[-1] if frame[word] < BAR_MAX else row[0]
        filled = sum(1 for p in row if differ(p, empty) > 40)
        want = round(frame[word] / BAR_MAX * len(row))
        if abs(filled - want) > BAR_SLACK_PX:
            problem("%s is filled %d of %d pixels, the sensor's %d is %d" % (n, filled, len(row), frame[word], want))


def led_colour(root):
    # the LED, right of its caption of the same name
    leds = sorted(find_all(root, "label", "TRIG", []), key=lambda a: rect(a)[0])
    if not leds:
        return None
    x, y, w, h = rect(leds[-1])
    return Screen().pixel(x + w // 2, y + h // 2)


def check_led(root, frame, old):
    """The TRIG LED: lit or dark as the frame says, lit in grey once the values are old."""
    lit = frame[12] != 0
    want = LED_DARK if not lit else OLD_GREY if old else LED_LIT
    try:
        got = wait("the TRIG LED", lambda: led_colour(root), 5)
    except SystemExit:
        problem("no TRIG LED on the screen")
        return
    if differ(got, want) > 30 and not wait_quietly(lambda: differ(led_colour(root), want) <= 30, DRAWN_S):
        problem("TRIG LED is %02X%02X%02X, %s values want %02X%02X%02X" % (got + ("old" if old else "new",) + want))


def wait_quietly(cond, limit=DEADLINE_S):
    end = time.time() + limit
    while time.time() < end:
        try:
            if cond():
                return True
        except Exception:
            pass
        time.sleep(0.1)
    return False


def values_old(root):
    """Whether the data panel draws its values in grey (older than a second)."""
    c = find(root, "spin button", "CH_DIR")
    s = Screen()
    x, y, w, h = rect(c)
    area = s.area((x, y, w, h), 3)
    field = most_common(area)
    darkest = max((differ(p, field), p) for row in area for p in row)[1]
    return differ(darkest, OLD_GREY) < 30


def check_data_panel(what):
    frame = data_frames()[-1]
    main = shown_window(MAIN)
    names = check_displays(main, frame, what=what)
    check_bars(main, frame)
    return frame, names


def step(name):
    global step_name, problems_before
    step_name = name
    problems_before = len(problems)
    return name not in skipped


def done(note=""):
    if len(problems) == problems_before:
        passed.append(step_name + (" (%s)" % note if note else ""))
    shot(step_name)


# --- the day -------------------------------------------------------------------------
step("connect")
wait("the program in the accessibility tree", app)
wait("the main window", lambda: window(MAIN))
wait("the start-up connection in the status bar", lambda: status_line().startswith("Connected"))
done()

def counted_record(select_file):
    """A counted record of RECORD_VALUES frames; its lines against the sensor's frames."""
    press(MAIN, "RECORDER")
    if select_file:
        press(MAIN, "SELECT RECORD FILE")
        wait("the file dialog", lambda: window("FILENAME!"))
        key("Return")  # the program's record file, in its folder
        wait("the file dialog to close", lambda: window("FILENAME!") is None)
    mode = wait("MODE", lambda: find(window(MAIN), "combo box", "MODE"))
    if text_of(mode) != "COUNTED INTERVAL":
        choose("MODE", "COUNTED INTERVAL")
    values = wait("VALUES", lambda: find(window(MAIN), "spin button", "VALUES"))
    if text_of(values) != str(RECORD_VALUES):
        focus(values)
        key("ctrl+a")
        type_text(str(RECORD_VALUES))
        key("Tab")
        wait("VALUES to hold %d" % RECORD_VALUES, lambda: text_of(values) == str(RECORD_VALUES))
    before = len(data_frames())
    press(MAIN, "START RECORD")
    if answer_box("ATTENTION!", "Yes") is None:
        problem("no question before the record")
    answer_box("ATTENTION!", "OK")
    saved = answer_box("INFO!", "OK", limit=DEADLINE_S + 10 * RECORD_VALUES)
    if saved is None or "File has been saved!" not in saved:
        problem("the record did not end with 'File has been saved!': %r" % saved)
    frames = data_frames()[before:]
    text = open(RECORD_FILE, encoding="latin-1", newline="").read()
    lines = [l for l in text.split("\r\n")[1:] if l][-RECORD_VALUES:]
    if len(frames) != RECORD_VALUES or len(lines) != RECORD_VALUES:
        problem("%d frames for the record, %d lines in %s" % (len(frames), len(lines), RECORD_FILE))
    for f, l in zip(frames, lines):
        fields = l.split("\t")
        want = [str(f[w]) for w in (2, 3, 4, 5, 6)] + ["%.6f" % (f[7] / 10.0), "%.6f" % (f[11] / 10.0),
                                                         str(f[8]), str(f[9])]
        if fields[2:11] != want:
            problem("record line %s is not the sensor's frame %s" % (fields[2:11], want))
    frame, names = check_data_panel("the last frame of the record")
    done("%d lines, %s" % (len(lines), " ".join(names)))


# The day starts as the demo's: a record before any GO. The record's frames are
# the first the displays take, while those of GF and PP are hidden.
if step("first-record"):
    counted_record(select_file=True)

if step("go-norm-int"):
    n = run_until_frames(MAIN, "GO [F11]", MAIN, "STOP [F12]")
    frame, names = check_data_panel("the last frame of GO")
    done("%d frames, %s" % (n, " ".join(names)))

if step("counted-record"):
    counted_record(select_file=False)

if step("gf-self-send"):
    press(MAIN, "PARA")
    choose("EVALMODE", "GF", note="ATTENTION!")  # the sensor's table holds a row taught under NORM/INT
    choose("TRIGGER", "SELF")
    press(MAIN, "SEND [F9]")
    wait("SEND in the status line", lambda: status_line().startswith("Parameters sent to RAM"))
    done()

if step("go-gf"):
    n = run_until_frames(MAIN, "GO [F11]", MAIN, "STOP [F12]")
    frame, names = check_data_panel("the last frame of GO")
    main = shown_window(MAIN)
    if not values_old(main):
        check_led(main, frame, old=False)
    wait_quietly(lambda: values_old(main))
    check_led(main, frame, old=True)
    done("%d frames, %s" % (n, " ".join(names)))

typed_cell = None
if step("teach-table"):
    press(MAIN, "TEACH TABLE")
    table = wait("the teach table", lambda: find(window(MAIN), "table", "TEACH TABLE"))
    cell = table.queryTable().getAccessibleAt(1, 1)  # row 1, GF TOL
    x, y, w, h = rect(cell)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
    type_text("7")
    key("Return")
    wait("the typed cell to hold 7.0", lambda: table.queryTable().getAccessibleAt(1, 1).name.strip() == "7.0")
    typed_cell = (1, 1)
    press(MAIN, "TEACH DATA TO")
    done()

if step("monitor"):
    press(MAIN, "MONITOR")
    wait("the monitor", lambda: window("MONITOR"))
    n = run_until_frames("MONITOR", "START [F11]", "MONITOR", "STOP [F12]", count=5)
    frame = data_frames()[-1]
    names = check_displays(shown_window("MONITOR"), frame, names=["GF", "PP"], what="the monitor's last frame")
    wid = subprocess.run(["xdotool", "search", "--name", "^MONITOR$"], capture_output=True, text=True).stdout.split()
    for w_ in wid:
        subprocess.run([os.path.join(os.environ.get("KORVEX_BIN", ""), "x11-close"), w_])
    wait("the monitor to close", lambda: window("MONITOR") is None)
    check_data_panel("the monitor's last frame")
    done("%d frames, %s" % (n, " ".join(names or [])))

if step("graph-panel"):
    press(MAIN, "RECORDER")
    press(MAIN, "SHOW GRAPH")
    wait("the graph panel", lambda: find(window(MAIN), "push button", "CLOSE GRAPH"))
    text = open(RECORD_FILE, encoding="latin-1", newline="").read()
    last = [l for l in text.split("\r\n")[1:] if l][-1].split("\t")
    # the graph's displays show the record's last line: CH_REF .. GF, TEMP
    graph_values = [0] * 18
    for word, field in ((2, 2), (3, 3), (4, 4), (5, 5), (6, 6), (9, 10)):
        graph_values[word] = int(last[field])
    graph_values[7] = round(float(last[7]) * 10)
    # the graph panel lies over the data panel, whose displays have the same names
    graph_panel = wait("the graph panel", lambda: find(window(MAIN), "push button", "CLOSE GRAPH")).parent
    names = check_displays(graph_panel, graph_values, names=["CH_REF", "CH_DIR", "CH_DIF", "NORM", "INT", "GF",
                                                             "TEMP"], what="the record's last line")
    press(MAIN, "CLOSE GRAPH")
    wait("the graph panel to close", lambda: find(window(MAIN), "push button", "CLOSE GRAPH") is None)
    done(" ".join(names or []))

if step("connection-panel"):
    press(MAIN, "CONNECTION")
    wait("the connection panel", lambda: find(window(MAIN), "push button", "TRY TO CONNECT"))
    check_data_panel("the monitor's last frame")
    # switched on as a screen reader switches it: toggled, not clicked; the setting is stored
    box = wait("RECONNECT AUTOMATICALLY", lambda: find(window(MAIN), "check box", "RECONNECT AUTOMATICALLY"))
    act = box.queryAction()
    names = [act.getName(i).lower() for i in range(act.nActions)]
    if "toggle" not in names:
        problem("RECONNECT AUTOMATICALLY offers no toggle to a screen reader: %s" % names)
    else:
        act.doAction(names.index("toggle"))
        setting = os.path.join(program_dir, "Reconnect.cfg")
        if not wait_quietly(lambda: open(setting).read().startswith("1")):
            problem("RECONNECT AUTOMATICALLY switched on through the accessibility bus is not stored in %s" % setting)
    done()

# Edits of the teach table are unsent edits as the parameter fields' are: the
# typed cell and the taught row are marked as those fields are, and TRY TO
# CONNECT asks before it reads the sensor's table over them.
if step("unsent-teach-edits") and typed_cell is not None:
    press(MAIN, "TEACH TABLE")
    table = wait("the teach table", lambda: find(window(MAIN), "table", "TEACH TABLE"))
    # another cell takes the selection, which would be drawn over the marks
    x, y, w, h = rect(table.queryTable().getAccessibleAt(10, 3))
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
    typed = rect(table.queryTable().getAccessibleAt(*typed_cell))
    wait_quietly(lambda: differ(most_common(Screen().area(typed, 2)), SELECTION) > 20)
    for row, col, what in ((typed_cell[0], typed_cell[1], "the typed cell"), (0, 0, "the taught row's GF")):
        r = rect(table.queryTable().getAccessibleAt(row, col))
        face = most_common(Screen().area(r, 2))
        if differ(face, MARK_BACKGROUND) > 20:
            problem("%s is drawn on %02X%02X%02X, not marked as an unsent parameter field is (%02X%02X%02X)"
                    % ((what,) + face + MARK_BACKGROUND))
    press(MAIN, "CONNECTION")
    press(MAIN, "TRY TO CONNECT")
    question = answer_box("CONFIRM!", "No", limit=10.0)
    if question is None or "TEACH" not in question.upper():
        problem("TRY TO CONNECT did not ask before it replaces the unsent teach table: %r" % question)
    wait("the connection", lambda: status_line().startswith("Connected"))
    done()

if step("go-again"):
    press(MAIN, "PARA")
    n = run_until_frames(MAIN, "GO [F11]", MAIN, "STOP [F12]")
    frame, names = check_data_panel("the last frame of GO")
    done("%d frames, %s" % (n, " ".join(names)))

if problems:
    print("\n".join("FAIL: " + p for p in problems))
    print("passed: " + "; ".join(passed))
    sys.exit(1)
print("ok: " + "; ".join(passed) + "; %d glyph pictures" % len(pictures))
