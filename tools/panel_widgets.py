# SPDX-License-Identifier: GPL-3.0-or-later
"""The widget builder of the panel description: the look of the panels, the
widget model and the constructors of every kind of control (tools/panels_desc.py
uses them, tools/gen_panels.py writes what they build)."""

from xml.sax.saxutils import escape


# --- look ---------------------------------------------------------------------
FONT = "DejaVu Sans"
PANEL_BG = "#d5d9df"      # panel background
TITLE_FG = "#1d3557"
GROUP_BG = "#e3e6ea"      # inside of the group frames
BUTTON_BG = "#e0e0e0"     # the program's own "light grey" of command buttons
BANNER_BG = "#2b4a6f"     # brand strip; the brand record may recolour it
DISPLAY_BG = "#f7f8fa"

# The main window is drawn for a 1366 x 768 screen with a title bar and a desktop panel
# (about 1360 x 700 of room); on a larger screen its charts take the rest.
LEFT_W, LEFT_H = 272, 562     # child panels of the left-hand place (top 114, left 8)
RIGHT_W, RIGHT_H = 980, 520   # child panels of the right-hand place (top 126, left 288)

# No style sheets on panels or controls: the platform layer colours buttons and
# displays at run time, and a style sheet of an ancestor would hide a palette
# colour set on the line edit inside a numeric display. Looks come from palettes
# and fonts only; every control sets its own font, so the bold group titles do
# not carry over to the controls inside.

# Control kinds (CtrlKind of src/ui/ui.h)
KINDS = {
    "cmd": "KIND_COMMAND_BUTTON",
    "toggle": "KIND_TOGGLE_BUTTON",
    "num": "KIND_NUMERIC",
    "slide": "KIND_SLIDE",
    "bar": "KIND_BAR",
    "ring": "KIND_RING",
    "string": "KIND_STRING",
    "textbox": "KIND_TEXT_BOX",
    "msg": "KIND_TEXT_MSG",
    "led": "KIND_LED",
    "switch": "KIND_BINARY_SWITCH",
    "table": "KIND_TABLE",
    "strip": "KIND_STRIP_CHART",
    "graph": "KIND_GRAPH",
    "picture": "KIND_PICTURE",
    "deco": "KIND_DECORATION",
}


# --- widget model ---------------------------------------------------------------
class W:
    def __init__(self, cls, name, geom, kind=None, cb=None, hidden=False, dimmed=False):
        self.cls = cls
        self.name = name
        self.geom = geom
        self.kind = kind
        self.cb = cb
        self.hidden = hidden
        self.dimmed = dimmed
        self.props = []   # (name, xml, stdset)
        self.extra = []   # raw xml (items, rows, columns, attributes)
        self.children = []

    def prop(self, name, xml, stdset=True):
        self.props.append((name, xml, stdset))
        return self


_auto = {"n": 0}


def auto(prefix):
    _auto["n"] += 1
    return "%s_%d" % (prefix, _auto["n"])


def x_str(s):
    return "<string>%s</string>" % escape(s)


def x_num(n):
    return "<number>%d</number>" % n


def x_dbl(v):
    return "<double>%s</double>" % repr(float(v))


def x_bool(b):
    return "<bool>%s</bool>" % ("true" if b else "false")


def x_enum(e):
    return "<enum>%s</enum>" % e


def x_set(s):
    return "<set>%s</set>" % s


def x_font(size=9, bold=False, family=FONT):
    return "<font><family>%s</family><pointsize>%d</pointsize><bold>%s</bold></font>" % (
        family, size, "true" if bold else "false")


def x_color(hexrgb):
    r, g, b = int(hexrgb[1:3], 16), int(hexrgb[3:5], 16), int(hexrgb[5:7], 16)
    return '<color alpha="255"><red>%d</red><green>%d</green><blue>%d</blue></color>' % (r, g, b)


TEXT_ROLES = ("WindowText", "Text", "ButtonText")


def x_palette(roles):
    """Colours for the active and inactive states; text colours leave the dimmed
    state to the style, so a dimmed control still looks dimmed."""
    def group(tag):
        out = ["<%s>" % tag]
        for role, col in roles:
            if tag == "disabled" and role in TEXT_ROLES:
                continue
            out.append('<colorrole role="%s"><brush brushstyle="SolidPattern">%s</brush></colorrole>'
                       % (role, x_color(col)))
        out.append("</%s>" % tag)
        return "".join(out)
    return "<palette>%s%s%s</palette>" % (group("active"), group("inactive"), group("disabled"))


ALIGN_RIGHT = "Qt::AlignRight|Qt::AlignVCenter"
ALIGN_LEFT = "Qt::AlignLeft|Qt::AlignVCenter"
ALIGN_CENTER = "Qt::AlignCenter"


# --- constructors -----------------------------------------------------------------
def group(title, geom, children, name=None, kind=None, hidden=False):
    w = W("QGroupBox", name or auto("grp"), geom, kind=kind, hidden=hidden)
    w.prop("font", x_font(9, True))
    w.prop("title", x_str(" %s " % title))
    w.prop("autoFillBackground", x_bool(True))
    w.prop("palette", x_palette([("WindowText", TITLE_FG), ("Window", GROUP_BG)]))
    w.children = [c for c in children if c is not None]
    return w


def caption(text, geom, name=None, size=9, bold=False, align=ALIGN_LEFT, wrap=False, hidden=False,
            dimmed=False, color=None):
    w = W("QLabel", name or auto("lbl"), geom, hidden=hidden, dimmed=dimmed)
    w.prop("font", x_font(size, bold))
    w.prop("text", x_str(text))
    w.prop("alignment", x_set(align))
    if wrap:
        w.prop("wordWrap", x_bool(True))
    w.prop("palette", x_palette([("WindowText", color or "#000000")]))
    return w


def labelled(label_text, label_geom, ctrl):
    """A control with its caption: a QLabel named <control>_LABEL that follows the
    control's visibility and dimming (the layer keeps them together)."""
    lab = caption(label_text, label_geom, name=ctrl.name + "_LABEL", hidden=ctrl.hidden,
                  dimmed=ctrl.dimmed)
    return [lab, ctrl]


def cmd(name, text, geom, cb, shortcut=None, size=9, bold=True, hidden=False, dimmed=False):
    w = W("QPushButton", name, geom, kind="cmd", cb=cb, hidden=hidden, dimmed=dimmed)
    w.prop("font", x_font(size, bold))
    w.prop("text", x_str(text))
    if shortcut:
        w.prop("shortcut", x_str(shortcut))
    w.prop("focusPolicy", x_enum("Qt::TabFocus"))
    return w


def toggle(name, text, geom, cb, checked=False, size=9):
    w = W("QPushButton", name, geom, kind="toggle", cb=cb)
    w.prop("font", x_font(size, True))
    w.prop("text", x_str(text))
    w.prop("checkable", x_bool(True))
    w.prop("checked", x_bool(checked))
    w.prop("focusPolicy", x_enum("Qt::TabFocus"))
    return w


def num(name, geom, cb=None, dec=0, lo=0, hi=65535, val=0, ind=False, size=9, bold=False,
        align=ALIGN_RIGHT, hidden=False, dimmed=False):
    w = W("QDoubleSpinBox", name, geom, kind="num", cb=cb, hidden=hidden, dimmed=dimmed)
    w.prop("font", x_font(size, bold or ind))
    w.prop("alignment", x_set(align))
    w.prop("decimals", x_num(dec))
    w.prop("minimum", x_dbl(lo))
    w.prop("maximum", x_dbl(hi))
    w.prop("value", x_dbl(val))
    if ind:
        w.prop("readOnly", x_bool(True))
        w.prop("buttonSymbols", x_enum("QAbstractSpinBox::NoButtons"))
        w.prop("focusPolicy", x_enum("Qt::NoFocus"))
        w.prop("palette", x_palette([("Base", DISPLAY_BG)]))
    else:
        w.prop("keyboardTracking", x_bool(False))
        w.prop("accelerated", x_bool(True))
    return w


def ring(name, geom, cb, items, values=None, idx=0, size=9, hidden=False, dimmed=False):
    w = W("QComboBox", name, geom, kind="ring", cb=cb, hidden=hidden, dimmed=dimmed)
    w.prop("font", x_font(size))
    for it in items:
        w.extra.append('<item><property name="text">%s</property></item>' % x_str(it))
    if values is not None:
        assert len(values) == len(items), name
        w.prop("itemValues", x_str(",".join(str(v) for v in values)), stdset=False)
    w.prop("currentIndex", x_num(idx))
    w.prop("maxVisibleItems", x_num(16))
    return w


def slide(name, geom, cb, lo, hi, val, tick=100, dimmed=False):
    w = W("QSlider", name, geom, kind="slide", cb=cb, dimmed=dimmed)
    w.prop("minimum", x_num(lo))
    w.prop("maximum", x_num(hi))
    w.prop("value", x_num(val))
    w.prop("singleStep", x_num(1))
    w.prop("pageStep", x_num(tick // 2))
    w.prop("tickInterval", x_num(tick))
    w.prop("tickPosition", x_enum("QSlider::TicksBelow"))
    w.prop("orientation", x_enum("Qt::Horizontal"))
    return w


def slide_value(slider, geom, val):
    """The QLabel <slider>_VALUE that shows the slider's value."""
    w = caption(str(val), geom, name=slider.name + "_VALUE", size=10, bold=True, align=ALIGN_RIGHT,
                dimmed=slider.dimmed)
    w.prop("frameShape", x_enum("QFrame::StyledPanel"))
    w.prop("frameShadow", x_enum("QFrame::Sunken"))
    w.prop("autoFillBackground", x_bool(True))
    w.prop("palette", x_palette([("Window", DISPLAY_BG)]))
    return w


def bar(name, geom, cb, lo=0, hi=4095, hidden=False):
    w = W("QProgressBar", name, geom, kind="bar", cb=cb, hidden=hidden)
    w.prop("font", x_font(8))
    w.prop("minimum", x_num(lo))
    w.prop("maximum", x_num(hi))
    w.prop("value", x_num(0))
    w.prop("textVisible", x_bool(False))
    return w


def string(name, geom, cb=None, text="", ro=False, maxlen=None, size=9, bold=False, hidden=False,
           align=ALIGN_LEFT):
    w = W("QLineEdit", name, geom, kind="string", cb=cb, hidden=hidden)
    w.prop("font", x_font(size, bold))
    w.prop("text", x_str(text))
    w.prop("alignment", x_set(align))
    if maxlen:
        w.prop("maxLength", x_num(maxlen))
    if ro:
        w.prop("readOnly", x_bool(True))
        w.prop("focusPolicy", x_enum("Qt::NoFocus"))
        w.prop("palette", x_palette([("Base", DISPLAY_BG)]))
    return w


def textbox(name, geom, cb=None, text="", ro=True, size=8):
    w = W("QPlainTextEdit", name, geom, kind="textbox", cb=cb)
    w.prop("font", x_font(size))
    w.prop("plainText", x_str(text))
    w.prop("readOnly", x_bool(ro))
    w.prop("verticalScrollBarPolicy", x_enum("Qt::ScrollBarAlwaysOff"))
    w.prop("horizontalScrollBarPolicy", x_enum("Qt::ScrollBarAlwaysOff"))
    w.prop("lineWrapMode", x_enum("QPlainTextEdit::WidgetWidth"))
    w.prop("palette", x_palette([("Base", DISPLAY_BG)]))
    return w


def display_label(name, geom, text="", size=10, bold=True, align=ALIGN_CENTER):
    """A text message that looks like a display (sensor ID)."""
    w = W("QLabel", name, geom, kind="msg")
    w.prop("font", x_font(size, bold))
    w.prop("text", x_str(text))
    w.prop("alignment", x_set(align))
    w.prop("frameShape", x_enum("QFrame::StyledPanel"))
    w.prop("frameShadow", x_enum("QFrame::Sunken"))
    w.prop("autoFillBackground", x_bool(True))
    w.prop("palette", x_palette([("Window", DISPLAY_BG)]))
    return w


def led(name, geom, hidden=False):
    w = W("QLabel", name, geom, kind="led", hidden=hidden)
    w.prop("led", x_bool(True), stdset=False)
    w.prop("text", x_str(""))
    w.prop("frameShape", x_enum("QFrame::Box"))
    w.prop("autoFillBackground", x_bool(True))
    w.prop("palette", x_palette([("Window", "#5a5f66")]))
    return w


def switch(name, text, geom, cb, checked=False):
    w = W("QCheckBox", name, geom, kind="switch", cb=cb)
    w.prop("font", x_font(9))
    w.prop("palette", x_palette([("WindowText", "#000000")]))
    w.prop("text", x_str(text))
    w.prop("checked", x_bool(checked))
    return w


def table(name, geom, cb, rows, cols, col_headers, row_headers, cells, col_width, row_height=20):
    w = W("QTableWidget", name, geom, kind="table", cb=cb)
    w.prop("font", x_font(9))
    w.prop("alternatingRowColors", x_bool(True))
    w.prop("selectionMode", x_enum("QAbstractItemView::ContiguousSelection"))
    w.prop("horizontalScrollBarPolicy", x_enum("Qt::ScrollBarAlwaysOff"))
    w.prop("verticalScrollBarPolicy", x_enum("Qt::ScrollBarAlwaysOn"))
    w.prop("palette", x_palette([("AlternateBase", "#eef1f5")]))
    w.extra.append('<attribute name="horizontalHeaderDefaultSectionSize">%s</attribute>' % x_num(col_width))
    w.extra.append('<attribute name="horizontalHeaderMinimumSectionSize">%s</attribute>' % x_num(20))
    w.extra.append('<attribute name="horizontalHeaderStretchLastSection">%s</attribute>' % x_bool(True))
    w.extra.append('<attribute name="verticalHeaderDefaultSectionSize">%s</attribute>' % x_num(row_height))
    w.extra.append('<attribute name="verticalHeaderMinimumSectionSize">%s</attribute>' % x_num(row_height))
    for r in range(rows):
        if row_headers:
            w.extra.append('<row><property name="text">%s</property></row>' % x_str(row_headers[r]))
        else:
            w.extra.append('<row/>')
    for c in range(cols):
        w.extra.append('<column><property name="text">%s</property></column>' % x_str(col_headers[c]))
    for r in range(rows):
        for c in range(cols):
            w.extra.append('<item row="%d" column="%d"><property name="text">%s</property>'
                           '<property name="textAlignment"><set>AlignTrailing|AlignVCenter</set></property>'
                           '</item>' % (r, c, x_str(cells(r, c))))
    return w


def strip(name, geom, cb, traces, pps, ymin, ymax, ylabel, xlabel="", hidden=False, names=None):
    w = W("QCustomPlot", name, geom, kind="strip", cb=cb, hidden=hidden)
    w.prop("font", x_font(9))
    w.prop("chart", x_str("strip"), stdset=False)
    w.prop("traces", x_num(traces), stdset=False)
    w.prop("pointsPerScreen", x_num(pps), stdset=False)
    w.prop("yMin", x_dbl(ymin), stdset=False)
    w.prop("yMax", x_dbl(ymax), stdset=False)
    w.prop("xLabel", x_str(xlabel), stdset=False)
    w.prop("yLabel", x_str(ylabel), stdset=False)
    if names:
        w.prop("traceNames", x_str(",".join(names)), stdset=False)
    return w


def graph(name, geom, cb, xmin, xmax, ymin, ymax, xlabel, ylabel, hidden=False):
    w = W("QCustomPlot", name, geom, kind="graph", cb=cb, hidden=hidden)
    w.prop("font", x_font(9))
    w.prop("chart", x_str("graph"), stdset=False)
    w.prop("xMin", x_dbl(xmin), stdset=False)
    w.prop("xMax", x_dbl(xmax), stdset=False)
    w.prop("yMin", x_dbl(ymin), stdset=False)
    w.prop("yMax", x_dbl(ymax), stdset=False)
    w.prop("xLabel", x_str(xlabel), stdset=False)
    w.prop("yLabel", x_str(ylabel), stdset=False)
    return w


def picture(name, geom):
    w = W("QLabel", name, geom, kind="picture")
    w.prop("picture", x_bool(True), stdset=False)
    w.prop("text", x_str(""))
    w.prop("alignment", x_set(ALIGN_CENTER))
    return w


def deco(name, geom, color, kind="deco"):
    w = W("QFrame", name or auto("frm"), geom, kind=kind if name else None)
    w.prop("frameShape", x_enum("QFrame::NoFrame"))
    w.prop("autoFillBackground", x_bool(True))
    w.prop("palette", x_palette([("Window", color)]))
    return w


def border(w, h):
    """The raised outline of a child panel; lies below every control."""
    f = W("QFrame", auto("frm"), (0, 0, w, h))
    f.prop("frameShape", x_enum("QFrame::Panel"))
    f.prop("frameShadow", x_enum("QFrame::Raised"))
    f.prop("lineWidth", x_num(1))
    return f


class Panel:
    def __init__(self, res, name, title, size, cb, children, child_panel=True, grow=None):
        self.grow = grow
        self.res = res
        self.name = name
        self.title = title
        self.size = size
        self.cb = cb
        self.children = ([border(*size)] if child_panel else []) + [c for c in children if c is not None]


def grows(w, how):
    """The widget follows its parent's extra room: letters of "xywh" (see src/ui/ui_layout.cpp)."""
    w.prop("grow", x_str(how), stdset=False)
    return w


def flat(items):
    out = []
    for i in items:
        if isinstance(i, (list, tuple)):
            out.extend(flat(i))
        elif i is not None:
            out.append(i)
    return out
