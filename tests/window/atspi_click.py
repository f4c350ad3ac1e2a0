#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the screen centre "X Y" of the control named $2 in the application $1,
# found through the accessibility tree; status 1 when there is none.
import sys
import pyatspi


def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if node.name == name and node.getRole() != pyatspi.ROLE_LABEL:
            return node
        for i in range(node.childCount):
            hit = find(node.getChildAtIndex(i), name, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


desktop = pyatspi.Registry.getDesktop(0)
for app in desktop:
    if app is not None and app.name == sys.argv[1]:
        hit = find(app, sys.argv[2])
        if hit is not None:
            e = hit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(e.x + e.width // 2, e.y + e.height // 2)
            sys.exit(0)
sys.exit(1)
