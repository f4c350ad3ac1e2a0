#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks every panel of the running program through the accessibility tree and
checks what the operator sees on this screen: every window with its frame on
the free room of the screen, every control of the panel in sight wholly
visible (inside its window, its group frame and its child panel, so nothing
needs scrolling) and no two controls over each other. Also the rings tell
their current choice and the status line is a status bar that reads its line.

Arguments: the folder for screenshots (or "-" for none). Prints "ok: ..." and
ends with 0, or prints what is wrong and ends with 1.
"""
import subprocess
import sys
import time

import pyatspi
from atspi_tree import app, rect, showing, text_of, window  # noqa: F401
from gi.repository import GLib

MAIN_TITLE = "KORVEX-2DEV-Rerer V4.8"
DEADLINE_S = 30.0  # for every wait: an event, not a speed (the machine may be loaded)
# roles that hold controls; everything else is a control, taken whole
CONTAINERS = {"filler", "panel", "frame", "window", "dialog", "alert", "scroll pane", "viewport",
              "application", "layered pane", "grouping", "redundant object", "unknown"}

shots = sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] != "-" else None
problems = []
checked = []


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
    shot("failed")
    raise SystemExit("FAIL: waited %.0f s for %s" % (limit, what))


def inside(r, o):
    return r[0] >= o[0] and r[1] >= o[1] and r[0] + r[2] <= o[0] + o[2] and r[1] + r[3] <= o[1] + o[3]


def overlap(r, o):
    return min(r[0] + r[2], o[0] + o[2]) > max(r[0], o[0]) and min(r[1] + r[3], o[1] + o[3]) > max(r[1], o[1])


def same(a, b):
    return a == b  # one object per path in the accessibility library's cache


def on_top(node, c, r):
    """Whether c is what the screen shows in the middle of its rectangle."""
    hit = node.queryComponent().getAccessibleAtPoint(r[0] + r[2] // 2, r[1] + r[3] // 2,
                                                     pyatspi.DESKTOP_COORDS)
    while hit is not None:
        if same(hit, c):
            return True
        if same(hit, node):
            return False
        hit = hit.parent
    return True


def label(a):
    return "%s '%s'" % (a.getRoleName(), a.name)


def controls(node, holders, out):
    """The showing controls below node, each with the rectangles of what holds it."""
    for c in node:
        if c is None or not showing(c):
            continue
        r = rect(c)
        if r[2] <= 0 or r[3] <= 0:
            continue
        role = c.getRoleName()
        # a plain widget is a holder; one with a name (a chart) is a control
        if role in CONTAINERS and not (role == "filler" and c.name):
            if role == "filler" and not on_top(node, c, r):
                continue  # a child panel under the one shown in its place (the graph over the data)
            controls(c, holders + [(label(c), r)], out)
        else:
            out.append((c, r, holders))


def collect(w):
    found = []
    controls(w, [("window", rect(w))], found)
    return found


def x_prop(args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def work_area():
    nums = [int(v) for v in x_prop(["xprop", "-root", "_NET_WORKAREA"]).split("=")[1].split(",")[:4]]
    return tuple(nums)


def frame_extents(title):
    ids = x_prop(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title]).split()
    for wid in ids:
        out = x_prop(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"])
        if "=" in out:
            return [int(v) for v in out.split("=")[1].split(",")]
    return None


def shot(name):
    if shots:
        subprocess.run(["import", "-window", "root", "%s/%s.png" % (shots, name)])


def check(title, step):
    """Checks the window titled title as it stands now."""
    w = wait("window '%s' (%s)" % (title, step), lambda: window(title))
    ext = wait("the frame of '%s'" % title, lambda: frame_extents(title))
    # the window manager has framed it and the panel has laid itself out when
    # its rectangles stay as they are
    last = [None]

    def settled():
        now = [rect(w)] + [r for _, r, _ in collect(w)]
        same_as_before = now == last[0]
        last[0] = now
        return same_as_before
    wait("'%s' to settle" % title, settled)
    wr = rect(w)
    area = work_area()
    left, right, top, bottom = ext
    fr = (wr[0] - left, wr[1] - top, wr[2] + left + right, wr[3] + top + bottom)
    if not inside(fr, area):
        problems.append("%s: window with frame %s is not inside the free room %s" % (step, fr, area))
    found = collect(w)
    for c, r, holders in found:
        for hname, hr in holders:
            if not inside(r, hr):
                problems.append("%s: %s %s reaches out of %s %s" % (step, label(c), r, hname, hr))
                break
    for i in range(len(found)):
        for j in range(i + 1, len(found)):
            a, ar, _ = found[i]
            b, br, _ = found[j]
            if overlap(ar, br):
                problems.append("%s: %s %s and %s %s overlap" % (step, label(a), ar, label(b), br))
    checked.append("%s (%d controls)" % (step, len(found)))
    shot(step)
    return w


def find(root, role, name):
    """The showing object of this role and name below root."""
    if root is None:
        return None
    for c in root:
        if c is None or not showing(c):
            continue
        if c.getRoleName() == role and c.name == name:
            return c
        f = find(c, role, name)
        if f is not None:
            return f
    return None


def press(title, name):
    b = wait("button '%s' in '%s'" % (name, title), lambda: find(window(title), "push button", name))
    act = b.queryAction()
    for i in range(act.nActions):
        if act.getName(i).lower() == "press":
            act.doAction(i)
            return
    raise SystemExit("FAIL: '%s' cannot be pressed" % name)


def choose_next(title, ring_name):
    """Moves a ring to its next item with the keyboard, as an operator would."""
    ring = wait("ring '%s'" % ring_name, lambda: find(window(title), "combo box", ring_name))
    before = text_of(ring)
    ring.queryComponent().grabFocus()
    wait("focus on '%s'" % ring_name, lambda: ring.getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", "Down"])
    wait("ring '%s' to leave '%s'" % (ring_name, before), lambda: text_of(ring) != before)
    return ring


def dialog(title, step, answer):
    check(title, step)
    press(title, answer)
    wait("'%s' to close" % title, lambda: window(title) is None)


# --- the walk ------------------------------------------------------------------
wait("the program in the accessibility tree", app)
main = check(MAIN_TITLE, "main-para")


def status_bar():
    def look(node):
        for c in node:
            if c is None:
                continue
            if c.getRoleName() == "status bar":
                return c
            f = look(c)
            if f is not None:
                return f
        return None
    return look(window(MAIN_TITLE))


bar = wait("the status bar", status_bar)
line = wait("the start-up connection in the status bar", lambda: bar.name.startswith("Connected") and bar.name)
if text_of(bar) != line:
    problems.append("status bar: its text '%s' is not what it shows, '%s'" % (text_of(bar), line))
if "KORVEX-2DEV SIM" not in line:
    problems.append("status bar: '%s' does not name the sensor" % line)

# What just happened is announced: SEND gives the status bar a new line, and the
# accessibility bus carries its change of name to a screen reader.
heard = []


def on_name(event):
    if event.source is not None and event.source.getRoleName() == "status bar":
        heard.append(event.source.name)


pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")


def heard_send():
    GLib.MainContext.default().iteration(False)
    return any(n.startswith("Parameters sent to RAM") for n in heard)


press(MAIN_TITLE, "SEND [F9]")
wait("the status bar to announce the SEND", heard_send)
if not bar.name.startswith("Parameters sent to RAM") or text_of(bar) != bar.name:
    problems.append("status bar after SEND: name '%s', text '%s'" % (bar.name, text_of(bar)))
pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")

# A ring: its caption as its name, its choice as its text, after a change too.
evalmode = find(main, "combo box", "EVALMODE")
if evalmode is None or text_of(evalmode) != "NORM/INT":
    problems.append("ring EVALMODE does not tell its choice NORM/INT: %r" % (evalmode and text_of(evalmode)))
ring = choose_next(MAIN_TITLE, "EVALMODE")
# the sensor's table holds rows taught under NORM/INT: the program says they must be taught again
dialog("ATTENTION!", "box-taught-rows", "OK")
if ring.name != "EVALMODE" or text_of(ring) != "GF":
    problems.append("ring EVALMODE after a change: name '%s', text '%s'" % (ring.name, text_of(ring)))
ring = choose_next(MAIN_TITLE, "TRIGGER")
if text_of(ring) != "SELF":
    problems.append("ring TRIGGER after a change tells '%s'" % text_of(ring))
check(MAIN_TITLE, "main-para-gf-self")

for button, step, role, marker in [
        ("TEACH TABLE", "main-teach-table", "push button", "TEACH DATA TO"),
        ("CONNECTION", "main-connection", "push button", "TRY TO CONNECT"),
        ("RECORDER", "main-recorder", "push button", "SELECT RECORD FILE"),
        ("SHOW GRAPH", "main-graph", "push button", "CLOSE GRAPH")]:
    press(MAIN_TITLE, button)
    wait("'%s' after %s" % (marker, button), lambda: find(window(MAIN_TITLE), role, marker))
    check(MAIN_TITLE, step)
press(MAIN_TITLE, "CLOSE GRAPH")
# the file dialog, and the warning that follows when it is cancelled
press(MAIN_TITLE, "SELECT RECORD FILE")
dialog("FILENAME!", "box-record-file", "Cancel")
dialog("ATTENTION!", "box-attention", "OK")
press(MAIN_TITLE, "CALIBRATE")
wait("the calibration panel", lambda: find(window(MAIN_TITLE), "push button", "CALIBRATE TO OTHER SYSTEM"))
check(MAIN_TITLE, "main-calibration")
press(MAIN_TITLE, "CALIBRATE TO OTHER SYSTEM")
dialog("CONFIRM!", "box-confirm", "Yes")
wait("the calibration table", lambda: find(window(MAIN_TITLE), "push button", "CALCULATE"))
wait("the best fit graph", lambda: find(window(MAIN_TITLE), "push button", "SEND REF1 CALIBRATION DATA"))
check(MAIN_TITLE, "main-calibration-table-best-fit")
graph = find(window(MAIN_TITLE), "filler", "best fit graph")
x, y, w_, h_ = rect(graph)
subprocess.run(["xdotool", "mousemove", str(x + w_ // 2), str(y + h_ // 2), "click", "--repeat", "2", "1"])
check("SCALE AXIS", "scale-axis")
press("SCALE AXIS", "CLOSE")
wait("'SCALE AXIS' to close", lambda: window("SCALE AXIS") is None)
press(MAIN_TITLE, "PARA")
wait("the parameter panel", lambda: find(window(MAIN_TITLE), "combo box", "PMODE"))

# the tallest message box: the help of TRIGGER
trig = find(window(MAIN_TITLE), "combo box", "TRIGGER")
x, y, w_, h_ = rect(trig)
subprocess.run(["xdotool", "mousemove", str(x + w_ // 2), str(y + h_ // 2), "click", "3"])
dialog("INFO!", "box-help-trigger", "OK")

# Vector 0 of the simulated sensor's table is taught under NORM/INT (833, 20):
# as a GF band it lies far above the gloss factors, so the monitor's trend keeps
# its own axis and the band is marked at the top edge (see the screenshot).
press(MAIN_TITLE, "MONITOR")
check("MONITOR", "monitor")
press("MONITOR", "START [F11]")
gf = wait("the monitor's GF display", lambda: find(window("MONITOR"), "spin button", "GF"))
wait("frames in the monitor", lambda: gf.queryValue().currentValue > 0.0)
check("MONITOR", "monitor-band-above")
press("MONITOR", "STOP [F12]")
press("MONITOR", "GF BIG")
check("GF", "gf-big")
press("MONITOR", "V-No: BIG")
check("V-No:", "vno-big")

if problems:
    print("\n".join("FAIL: " + p for p in problems))
    sys.exit(1)
print("ok: " + "; ".join(checked))
