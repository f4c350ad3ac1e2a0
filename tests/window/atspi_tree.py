# SPDX-License-Identifier: GPL-3.0-or-later
"""What the window tests read of the program's accessibility tree: the program,
its windows, the objects in them, their rectangles and texts."""
import pyatspi

PROGRAM = "Korvex2RefV48"


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == PROGRAM:
            return a
    return None


def showing(a):
    return a.getState().contains(pyatspi.STATE_SHOWING)


def window(title):
    a = app()  # on a loaded machine the registry may miss it for a moment
    if a is None:
        return None
    for w in a:
        if w is not None and w.name == title and showing(w):
            return w
    return None


def rect(a):
    e = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def text_of(a):
    t = a.queryText()
    return t.getText(0, t.characterCount)
