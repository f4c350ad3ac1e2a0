#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the panel files of Korvex2RefV48.uir, the control constants and the
callback table.

tools/panels_desc.py describes every panel, its controls, captions, ranges and
defaults (with the constructors of tools/panel_widgets.py); from it this script
writes src/ui/panels/<PANEL>.ui, panels.qrc, src/ui/panels.h and
src/ui/panels.cpp, so that the constants and the widgets can never drift apart,
and src/shell/callbacks.h and src/shell/callback_table.cpp, the table by which
the panels bind every callback they name. Each callback is declared once, in
the header of the feature that defines it; this script finds that header.
Edit the description and run:

    python3 tools/gen_panels.py

`python3 tools/gen_panels.py --check` writes nothing and fails when a file differs
from what this script makes (a test runs it).

Conventions of the files: src/ui/panels/README.md.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources

from panel_widgets import *  # noqa: F401,F403 (the look and the widget model)
from panels_desc import ACCESSIBLE_NAMES, GROWTH, PANELS

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PANEL_DIR = os.path.join(ROOT, "src", "ui", "panels")
SRC_DIR = os.path.join(ROOT, "src")


# --- room: the GROWTH rules of the description onto the widgets (src/ui/ui_layout.cpp)
def apply_growth():
    for p in PANELS:
        rules = GROWTH.get(p.name, {})
        if "" in rules:
            p.grow = rules[""]
            if p.children and p.children[0].cls == "QFrame" and p.children[0].geom[:2] == (0, 0):
                grows(p.children[0], "wh")  # the panel's outline

        def walk(ws, parent):
            for w in ws:
                if w.name in rules:
                    grows(w, rules[w.name])
                if "^" + w.name in rules:
                    assert parent is not None, w.name
                    grows(parent, rules["^" + w.name])
                walk(w.children, w)
        walk(p.children, None)


# --- accessible names: each control named by its caption, or by ACCESSIBLE_NAMES ---
def prop_text(w, name):
    for n, xml, _ in w.props:
        if n == name and xml.startswith("<string>"):
            return xml[len("<string>"):-len("</string>")].replace("&amp;", "&").replace("&lt;", "<") \
                .replace("&gt;", ">")
    return None


def apply_accessible_names():
    for p in PANELS:
        labels = {}

        def collect(ws):
            for w in ws:
                if w.name.endswith("_LABEL"):
                    labels[w.name[:-len("_LABEL")]] = w
                collect(w.children)
        collect(p.children)
        used = {}

        def walk(ws, parent):
            for w in ws:
                if w.kind and not any(n == "statusBar" for n, _, _ in w.props):  # named by its text
                    name = ACCESSIBLE_NAMES.get(w.name)
                    if w.name in labels:
                        labels[w.name].prop("buddy", "<cstring>%s</cstring>" % w.name)
                    if name is None and w.name in labels:
                        name = prop_text(labels[w.name], "text")
                    if name is None and w.kind == "table" and parent is not None:
                        name = prop_text(parent, "title").strip()
                    if name is None and w.kind in ("strip", "graph"):
                        name = (prop_text(w, "yLabel") or prop_text(parent, "title").strip()) + \
                            (" chart" if w.kind == "strip" else " graph")
                    if name is None:
                        name = prop_text(w, "text")
                    if not name:
                        name = w.name[len(p.name) + 1:].replace("_", " ")
                    name = " ".join(name.split())
                    assert name not in used, "%s: %s and %s are both named %r" % (p.name, used[name], w.name,
                                                                                  name)
                    used[name] = w.name
                    w.prop("accessibleName", x_str(name))
                walk(w.children, w)
        walk(p.children, None)


# --- writers --------------------------------------------------------------------
def widget_xml(w, indent):
    pad = " " * indent
    out = ['%s<widget class="%s" name="%s">' % (pad, w.cls, w.name)]
    x, y, ww, hh = w.geom
    out.append('%s <property name="geometry"><rect><x>%d</x><y>%d</y><width>%d</width><height>%d</height>'
               '</rect></property>' % (pad, x, y, ww, hh))
    if w.dimmed:
        out.append('%s <property name="enabled">%s</property>' % (pad, x_bool(False)))
    if w.hidden:
        out.append('%s <property name="visible">%s</property>' % (pad, x_bool(False)))
    for name, xml, stdset in w.props:
        out.append('%s <property name="%s"%s>%s</property>' % (pad, name, "" if stdset else ' stdset="0"', xml))
    if w.cb:
        out.append('%s <property name="callback" stdset="0">%s</property>' % (pad, x_str(w.cb)))
    for e in w.extra:
        out.append("%s %s" % (pad, e))
    for c in w.children:
        out.extend(widget_xml(c, indent + 1))
    out.append("%s</widget>" % pad)
    return out


def uses_plot(ws):
    return any(w.cls == "QCustomPlot" or uses_plot(w.children) for w in ws)


def panel_xml(p):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<ui version="4.0">', " <class>%s</class>" % p.name]
    out.append(' <widget class="QWidget" name="%s">' % p.name)
    out.append('  <property name="geometry"><rect><x>0</x><y>0</y><width>%d</width><height>%d</height>'
               '</rect></property>' % p.size)
    out.append('  <property name="windowTitle">%s</property>' % x_str(p.title))
    out.append('  <property name="font">%s</property>' % x_font(9))
    out.append('  <property name="autoFillBackground">%s</property>' % x_bool(True))
    out.append('  <property name="palette">%s</property>' % x_palette(
        [("Window", PANEL_BG), ("Button", BUTTON_BG), ("Base", "#ffffff")]))
    out.append('  <property name="callback" stdset="0">%s</property>' % x_str(p.cb))
    if p.grow:
        out.append('  <property name="grow" stdset="0">%s</property>' % x_str(p.grow))
    for c in p.children:
        out.extend(widget_xml(c, 2))
    out.append(" </widget>")
    if uses_plot(p.children):
        out.append(" <customwidgets><customwidget><class>QCustomPlot</class><extends>QWidget</extends>"
                   "<header>qcustomplot.h</header><container>1</container></customwidget></customwidgets>")
    out.append(" <resources/>")
    out.append(" <connections/>")
    out.append("</ui>")
    return "\n".join(out) + "\n"


def controls(ws):
    for w in ws:
        if w.kind:
            yield w
        yield from controls(w.children)


# With --check nothing is written: each file that differs from what this script makes
# is named, and the exit status is 1 (a hand edit of a generated file, or a description
# changed without running the script).
CHECK = "--check" in sys.argv
STALE = []


SPDX_LINE = "SPDX-License-Identifier: GPL-3.0-or-later"


def licensed(path, text):
    """The text with the licence line on top, in the comment of the file's kind
    (after the XML declaration, which must stay first)."""
    if path.endswith((".h", ".cpp")):
        return "// %s\n%s" % (SPDX_LINE, text)
    head, sep, rest = text.partition("\n")
    if head.startswith("<?xml"):
        return "%s\n<!-- %s -->\n%s" % (head, SPDX_LINE, rest)
    return "<!-- %s -->\n%s" % (SPDX_LINE, text)


def write(path, text):
    text = licensed(path, text)
    if CHECK:
        try:
            with open(path, encoding="utf-8", newline="") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            STALE.append(os.path.relpath(path, ROOT))
        return
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def check(p):
    names = set()

    def walk(ws):
        for w in ws:
            assert w.name not in names, "duplicate object name %s" % w.name
            names.add(w.name)
            if w.kind:
                assert w.name.startswith(p.name + "_"), w.name
            walk(w.children)
    walk(p.children)


def ctrl_id(p, k):
    """Control ids are unique in the whole program (panel x 100 + n), so a control
    passed with the wrong panel is not found instead of hitting another widget."""
    assert k < 100
    return p.res * 100 + k


def header_text():
    lines = [
        "// Panels of the resource file Korvex2RefV48.uir and the controls the program",
        "// addresses. Each control constant names the object of its widget in the",
        "// panel's .ui. Written by tools/gen_panels.py together with the .ui files.",
        "// Control ids are unique in the whole program: panel constant x 100 + n.",
        "#pragma once",
        "",
        '#include "ui/ui.h"',
        "",
        "// Panel resource constants",
    ]
    for p in PANELS:
        lines.append("constexpr int %s = %d;" % (p.name, p.res))
    for p in PANELS:
        lines.append("")
        lines.append("// %s (%s)" % (p.name, p.title))
        for k, w in enumerate(controls(p.children), start=1):
            lines.append("constexpr int %s = %d; // %s" % (w.name, ctrl_id(p, k), KINDS[w.kind][5:].lower()))
    lines += [
        "",
        "extern const PanelDef kPanelDefs[];",
        "extern const int kPanelDefCount;",
        "extern const CtrlDef kCtrlDefs[];",
        "extern const int kCtrlDefCount;",
        "",
        "// Panel handles, 0 until the panel is loaded.",
        "extern int " + ", ".join("h" + p.name for p in PANELS) + ";",
        "",
    ]
    return "\n".join(lines)


def source_text():
    lines = [
        "// Tables of the panels and controls of Korvex2RefV48.uir (see panels.h).",
        '#include "ui/panels.h"',
        "",
        "int " + ", ".join("h%s = 0" % p.name for p in PANELS) + ";",
        "",
        "const PanelDef kPanelDefs[] = {",
    ]
    for p in PANELS:
        lines.append('    {%s, "%s"},' % (p.name, p.name))
    lines += ["};", "const int kPanelDefCount = sizeof(kPanelDefs) / sizeof(kPanelDefs[0]);", "",
              "const CtrlDef kCtrlDefs[] = {"]
    for p in PANELS:
        for w in controls(p.children):
            lines.append('    {%s, %s, "%s", %s},' % (p.name, w.name, w.name, KINDS[w.kind]))
    lines += ["};", "const int kCtrlDefCount = sizeof(kCtrlDefs) / sizeof(kCtrlDefs[0]);", ""]
    return "\n".join(lines)


def callbacks_used():
    seen = []

    def walk(ws):
        for w in ws:
            if w.cb and w.cb not in seen:
                seen.append(w.cb)
            walk(w.children)
    for p in PANELS:
        if p.cb not in seen:
            seen.append(p.cb)
        walk(p.children)
    return seen


# --- the callback table: every callback the panels name, bound by that name ------
# A callback is declared once, in the header of the feature that defines it; the
# table includes those headers, so the compiler checks each entry against them.
DECLARATION = re.compile(r"^int (CBF_\w+)\(int[^)]*\);", re.M)
CALLBACKS_H = "shell/callbacks.h"


def declaring_headers():
    """Each callback declared in a header of src/, with that header (from src/)."""
    declared = {}
    for folder in sorted(os.listdir(SRC_DIR)):
        if not os.path.isdir(os.path.join(SRC_DIR, folder)):
            continue
        for name in sorted(os.listdir(os.path.join(SRC_DIR, folder))):
            header = folder + "/" + name
            if not name.endswith(".h") or header == CALLBACKS_H:
                continue
            with open(os.path.join(SRC_DIR, header), encoding="utf-8") as f:
                for cb in DECLARATION.findall(f.read()):
                    assert cb not in declared, "%s is declared in %s and in %s" % (cb, declared[cb], header)
                    declared[cb] = header
    used = callbacks_used()
    missing = [cb for cb in used if cb not in declared]
    assert not missing, "no header of src/ declares %s" % ", ".join(missing)
    unbound = sorted(set(declared) - set(used))
    assert not unbound, "no panel binds %s" % ", ".join(unbound)
    return declared


def callbacks_header_text(declared):
    lines = [
        "// Every callback the panels bind by name, and the table that binds them.",
        "// Written by tools/gen_panels.py: each callback is declared in the header of",
        "// the feature that defines it, and those headers are the ones included here.",
        "#pragma once",
        "",
    ]
    lines += ['#include "%s"' % h for h in sorted(set(declared.values()) | {"ui/ui.h"})]
    lines += ["", "extern const CallbackEntry kCallbackTable[];", "extern const int kCallbackCount;", ""]
    return "\n".join(lines)


def callback_table_text():
    lines = [
        "// The callback table of the program: every callback by the name its widget or",
        "// panel carries, panel by panel. Written by tools/gen_panels.py.",
        '#include "%s"' % CALLBACKS_H,
        "",
        "const CallbackEntry kCallbackTable[] = {",
    ]
    lines += ['    {"%s", %s},' % (cb, cb) for cb in callbacks_used()]
    lines += ["};", "const int kCallbackCount = sizeof(kCallbackTable) / sizeof(kCallbackTable[0]);", ""]
    return "\n".join(lines)


def main():
    apply_growth()
    apply_accessible_names()
    for p in PANELS:
        check(p)
        write(os.path.join(PANEL_DIR, p.name + ".ui"), panel_xml(p))
    qrc = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/panels">']
    qrc += ["    <file>%s.ui</file>" % p.name for p in PANELS]
    qrc += ["</qresource>", "</RCC>", ""]
    write(os.path.join(PANEL_DIR, "panels.qrc"), "\n".join(qrc))
    write(os.path.join(ROOT, "src", "ui", "panels.h"), header_text())
    write(os.path.join(ROOT, "src", "ui", "panels.cpp"), source_text())
    write(os.path.join(SRC_DIR, CALLBACKS_H), callbacks_header_text(declaring_headers()))
    write(os.path.join(SRC_DIR, "shell", "callback_table.cpp"), callback_table_text())
    if "--callbacks" in sys.argv:
        print("\n".join(callbacks_used()))
    if CHECK:
        for path in STALE:
            print("not what tools/gen_panels.py makes: %s" % path)
        sys.exit(1 if STALE else 0)


if __name__ == "__main__":
    main()
