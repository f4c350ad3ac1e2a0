// SPDX-License-Identifier: GPL-3.0-or-later
// Control values: numbers kept exactly beside their widgets, texts, rings and lists.
#include "ui/ui_internal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

static const int kLedOnColor = 0x00E000;
static const int kLedOffColor = 0x404040;
constexpr double kTruncLimit = 9.0e18; // beyond this a double has no integer part we can keep
constexpr int kBarFramePx = 1;         // the line around a bar

// Truncated toward zero; the caller keeps the low bits it needs.
static int64_t TruncToInt(double v) {
    // NaN, the infinities and numbers of 9.0e18 or more in size give 0, because casting a double
    // that int64_t cannot hold is undefined behaviour.
    if (!std::isfinite(v) || v >= kTruncLimit || v <= -kTruncLimit) {
        return 0;
    }
    return static_cast<int64_t>(std::trunc(v));
}

// An item without data of its own stands for its index, so a ring that was given no values reads
// 0, 1, 2 and so on. The widget must be a QComboBox, as the cast is not checked.
int RingValueAt(QWidget* w, int index) {
    auto* cb = static_cast<QComboBox*>(w);
    QVariant v = cb->itemData(index);
    return v.isValid() ? v.toInt() : index;
}

// The first match wins when two items share a value: with the values 5, 7, 7 a search for 7 gives
// index 1. A value no item has gives -1.
int RingIndexOfValue(QWidget* w, int value) {
    auto* cb = static_cast<QComboBox*>(w);
    for (int i = 0; i < cb->count(); i++) {
        if (RingValueAt(w, i) == value) {
            return i;
        }
    }
    return -1;
}

// A lit LED that shows an old state is drawn grey, as old numbers are: only
// what is lit now is green.
void ShowLed(int ci) {
    CtrlRec& c = gCtrl[ci];
    const QColor colour = ToQColor(c.value == 0.0 ? kLedOffColor : c.stale ? kStaleColor : kLedOnColor);
    if (c.w->autoFillBackground() && c.w->palette().color(QPalette::Window) == colour) return; // lit as it is
    QPalette pal = c.w->palette();
    pal.setColor(QPalette::Window, colour);
    c.w->setPalette(pal);
    c.w->setAutoFillBackground(true);
}

// A bar is drawn flat: a line around it and its filled part in one colour each,
// from its palette (so it greys with old values and dims with its control).
// The style's bar, with its gradients and rounded chunk, costs a tenth of a
// live frame when the channels move.
namespace {
class FlatBar : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;
    // Pixels of the inside of the bar filled at the given value.
    int Filled(int value) const {
        const int inside = std::max(0, Length() - 2 * kBarFramePx);
        const double span = static_cast<double>(maximum()) - minimum();
        if (span <= 0) return value > minimum() ? inside : 0;
        const double part = std::clamp((static_cast<double>(value) - minimum()) / span, 0.0, 1.0);
        return static_cast<int>(std::lround(part * inside));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        const QRect all = rect();
        p.fillRect(all, pal.color(QPalette::Base));
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(all.adjusted(0, 0, -1, -1));
        const int filled = Filled(value());
        const QRect inside = all.adjusted(kBarFramePx, kBarFramePx, -kBarFramePx, -kBarFramePx);
        QRect part = inside;
        if (orientation() == Qt::Horizontal) {
            part.setWidth(filled);
            if (invertedAppearance() != (layoutDirection() == Qt::RightToLeft))
                part.moveRight(inside.right());
        } else {
            part.setTop(inside.bottom() - filled + 1);
        }
        if (filled > 0) p.fillRect(part, pal.color(QPalette::Highlight));
        if (isTextVisible()) {
            p.setPen(pal.color(QPalette::Text));
            p.drawText(inside, Qt::AlignCenter, text());
        }
    }

  private:
    int Length() const { return orientation() == Qt::Horizontal ? width() : height(); }
};
} // namespace

QWidget* NewBarWidget(QWidget* parent) {
    return new FlatBar(parent);
}

// A bar shows its control's value, within the bar's range. It is drawn again
// only when its filled part grows or shrinks by a pixel: the bar takes the
// value without the repaint a QProgressBar makes at once for a small change.
static void ShowBar(int ci) {
    CtrlRec& c = gCtrl[ci];
    auto* bar = static_cast<QProgressBar*>(c.w);
    const int64_t iv = std::clamp(TruncToInt(c.value), static_cast<int64_t>(bar->minimum()),
                                  static_cast<int64_t>(bar->maximum()));
    auto* flat = dynamic_cast<FlatBar*>(bar);
    if (flat == nullptr) {
        bar->setValue(static_cast<int>(iv));
        return;
    }
    const int before = flat->Filled(flat->value());
    const QString textBefore = flat->isTextVisible() ? flat->text() : QString();
    const bool blocked = flat->testAttribute(Qt::WA_UpdatesDisabled);
    flat->setAttribute(Qt::WA_UpdatesDisabled, true);
    flat->setValue(static_cast<int>(iv));
    flat->setAttribute(Qt::WA_UpdatesDisabled, blocked);
    if (flat->Filled(flat->value()) != before || (flat->isTextVisible() && flat->text() != textBefore))
        flat->update();
}

void UpdateSlideLabel(int ci) {
    CtrlRec& c = gCtrl[ci];
    // qobject_cast gives null for a missing label as well as for a widget of another class, so a
    // slide without a value label passes through here unharmed.
    if (auto* lbl = qobject_cast<QLabel*>(c.valueLabel)) {
        lbl->setText(QString::number(c.value, 'g', 10));
    }
}

// Shows the exact value with the control's decimals.
void ShowNumeric(int ci) {
    CtrlRec& c = gCtrl[ci];
    // For a control that DisplayPaints accepts, the text goes through ShowDisplayText, and the
    // spin box and c.shown are not touched here.
    if (DisplayPaints(c)) {
        ShowDisplayText(ci);
        return;
    }
    QSignalBlocker block(c.w);
    if (auto* d = qobject_cast<QDoubleSpinBox*>(c.w)) {
        d->setValue(DisplayValue(c.value));
        // The spin box rounds to its own decimals, so the number it really took is read back:
        // handed 1.234 with two decimals, it holds 1.23. NumericShows later compares the widget
        // with this number, not with c.value.
        c.shown = d->value();
    } else if (auto* s = qobject_cast<QSpinBox*>(c.w)) {
        // A whole-number box shows 2 for a value of 2.9, while c.value still holds 2.9 and is what
        // the numeric reading starts from.
        s->setValue(static_cast<int>(TruncToInt(c.value)));
        c.shown = s->value();
    }
}

void InitCtrlValue(int ci) {
    CtrlRec& c = gCtrl[ci];
    QWidget* w = c.w;
    switch (c.kind) {
    case KIND_NUMERIC: {
        auto* sb = static_cast<QAbstractSpinBox*>(w);
        // The indicator flag decides later whether DeferShowing may postpone the drawing; an
        // editable field is drawn at once.
        c.indicator = sb->isReadOnly() ? 1 : 0;
        if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
            c.value = d->value();
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            c.value = s->value();
        }
        // Value and shown start out equal, so NumericShows can recognise a first write of the same
        // number as no change.
        c.shown = c.value;
        // A display paints its own background, so a new value repaints it alone
        // and not the frame or panel behind it.
        if (c.indicator) {
            w->setAutoFillBackground(true);
            AttachDisplayPainter(ci);
        }
        break;
    }
    case KIND_STRING:
        c.indicator = static_cast<QLineEdit*>(w)->isReadOnly() ? 1 : 0;
        break;
    case KIND_TEXT_BOX:
        c.indicator = static_cast<QPlainTextEdit*>(w)->isReadOnly() ? 1 : 0;
        break;
    case KIND_TOGGLE_BUTTON:
    case KIND_BINARY_SWITCH:
        c.value = static_cast<QAbstractButton*>(w)->isChecked() ? 1.0 : 0.0;
        break;
    case KIND_SLIDE:
        c.value = static_cast<QSlider*>(w)->value();
        UpdateSlideLabel(ci);
        break;
    case KIND_BAR:
        c.value = static_cast<QProgressBar*>(w)->value();
        w->setAutoFillBackground(true); // as a display: repainted alone
        break;
    case KIND_LED:
        c.value = 0.0;
        ShowLed(ci);
        break;
    case KIND_RING: {
        auto* cb = static_cast<QComboBox*>(w);
        // The property is a comma list matched to the items by position: "10, 20, 40" gives the
        // first three items these values. Empty parts are dropped, so "10,,40" gives 40 to the
        // second item. Items past the end of the list get no data and read as their index, and a
        // part that is no number becomes 0.
        QStringList vals = w->property("itemValues").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < cb->count() && i < vals.size(); i++) {
            cb->setItemData(i, vals.at(i).trimmed().toInt());
        }
        break;
    }
    case KIND_TABLE:
        InitTable(ci);
        break;
    case KIND_STRIP_CHART:
    case KIND_GRAPH:
        InitChart(ci);
        break;
    default:
        break;
    }
    CopyText(c.label, sizeof c.label, "");
    // The test is on the widget class, not on the kind, so buttons that the switch above leaves to
    // its default branch get their caption stored too.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        CopyText(c.label, sizeof c.label, b->text().toUtf8().constData());
    }
}

// Returns 0 or a UIE code. With UIE_BAD_INDEX or UIE_WRONG_KIND the target keeps what it held
// before.
int ReadCtrlDouble(int ci, double* v) {
    CtrlRec& c = gCtrl[ci];
    switch (c.kind) {
    case KIND_NUMERIC:
        // A number that TypedNumber finds in the field takes precedence over the stored value.
        if (!TypedNumber(ci, v)) {
            *v = c.value; // what the field shows, to all its decimals
        }
        return 0;
    case KIND_SLIDE:
    case KIND_BAR:
    case KIND_LED:
        *v = c.value;
        return 0;
    // The check state is asked of the widget, because a click changes it without passing through
    // WriteCtrlDouble and c.value could be out of date.
    case KIND_TOGGLE_BUTTON:
    case KIND_BINARY_SWITCH:
        *v = static_cast<QAbstractButton*>(c.w)->isChecked() ? 1.0 : 0.0;
        return 0;
    case KIND_RING: {
        auto* cb = static_cast<QComboBox*>(c.w);
        // The current index is -1 for an empty ring or one with nothing selected, and there is
        // then no value to report.
        if (cb->currentIndex() < 0) {
            return UIE_BAD_INDEX;
        }
        *v = RingValueAt(c.w, cb->currentIndex());
        return 0;
    }
    // Strings and text messages end here although WriteCtrlDouble accepts a number for them: their
    // content is read through the text form of GetCtrlVal.
    default:
        return UIE_WRONG_KIND;
    }
}

// A numeric control that already shows v, with nothing typed into it: setting
// the widget again would only repaint it.
static bool NumericShows(const CtrlRec& c, double v) {
    // NaN differs from itself, so a NaN never counts as already shown. A field with the focus or
    // with typed input is also set again, since its text may differ from c.value.
    if (v != c.value || c.dirty || c.typing || c.w->hasFocus()) {
        return false;
    }
    if (DisplayPaints(c)) {
        return true; // it shows c.value, or will at the next drawing
    }
    if (auto* d = qobject_cast<QDoubleSpinBox*>(c.w)) {
        // If the widget no longer holds the number last put into it, something else has changed it
        // and it has to be set again.
        return d->value() == c.shown;
    }
    if (auto* s = qobject_cast<QSpinBox*>(c.w)) {
        return s->value() == c.shown;
    }
    return false;
}

// A read-only display or a bar takes its new number when the windows next draw
// (or, not on the screen, when it is shown): a display that changes on every
// frame lays its text out once per drawing, not once per frame, and not at all
// while hidden. GetCtrlVal reads the number at once.
//
// A control whose number waits (showPending) is in the waiting list, once, or
// in the part of it being shown just now: the next number only replaces the
// one that waits. Showing a number can draw a window at once (a bar that grows
// by a pixel repaints itself), and a drawing shows what waits in its turn, so
// the list is taken whole before its numbers are shown and whatever comes
// meanwhile waits in the list anew; a control is never lost from it while it
// still counts as waiting, which would keep its display at an old number for
// good.
namespace {
constexpr int kMaxDeferredDisplays = 64;
// Indexes into gCtrl, of which the first gDeferredCount are in use. An entry counts only while its
// record has showPending set.
int gDeferred[kMaxDeferredDisplays];
int gDeferredCount = 0;

void ShowDeferred(int ci) {
    CtrlRec& c = gCtrl[ci];
    // Only the flag is cleared; the index stays in gDeferred, and ShowDeferredValues drops entries
    // whose flag is down. This lets the event filter call this function while it walks the list.
    c.showPending = 0;
    if (c.kind == KIND_BAR)
        ShowBar(ci);
    else if (c.kind == KIND_NUMERIC)
        ShowNumeric(ci);
}

// Takes ci out of the waiting list; 1 when it was there.
int Unqueue(int ci) {
    for (int i = 0; i < gDeferredCount; i++)
        if (gDeferred[i] == ci) {
            gDeferred[i] = gDeferred[--gDeferredCount];
            return 1;
        }
    return 0;
}

// A display that is not on the screen takes its number when it is shown.
class ShowWhenShown : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        for (int i = 0; i < gDeferredCount; i++) {
            const int ci = gDeferred[i];
            CtrlRec& c = gCtrl[ci];
            if (c.used && c.w == watched && c.showPending) {
                Unqueue(ci);
                ShowDeferred(ci);
                break; // a control waits once
            }
        }
        return false;
    }
};

bool DeferShowing(int ci) {
    CtrlRec& c = gCtrl[ci];
    if (c.kind == KIND_NUMERIC && (!c.indicator || c.dirty || c.typing || c.w->hasFocus())) return false;
    if (c.showPending) return true;
    if (gDeferredCount >= kMaxDeferredDisplays) return false;
    if (!OnScreen(c.w)) {
        static ShowWhenShown* whenShown = new ShowWhenShown(QCoreApplication::instance());
        c.w->installEventFilter(whenShown);
    }
    c.showPending = 1;
    gDeferred[gDeferredCount++] = ci;
    return true;
}
} // namespace

void ForgetDeferredValue(int ci) {
    gCtrl[ci].showPending = 0;
    while (Unqueue(ci)) {
    }
}

void ShowDeferredValues(bool hiddenToo) {
    int taken[kMaxDeferredDisplays];
    const int count = gDeferredCount;
    std::copy(gDeferred, gDeferred + count, taken);
    gDeferredCount = 0;
    for (int i = 0; i < count; i++) {
        const int ci = taken[i];
        CtrlRec& c = gCtrl[ci];
        if (!c.used || !c.showPending || (c.kind != KIND_NUMERIC && c.kind != KIND_BAR) || c.w == nullptr)
            continue; // shown or discarded meanwhile
        if (!hiddenToo && !OnScreen(c.w) && gDeferredCount < kMaxDeferredDisplays) {
            gDeferred[gDeferredCount++] = ci; // waits to be shown
            continue;
        }
        ShowDeferred(ci);
    }
}

int WriteCtrlDouble(int ci, double v) {
    CtrlRec& c = gCtrl[ci];
    // Signals are held back while the program sets the widget, so handlers connected to it do not
    // take the write for an action of the user.
    QSignalBlocker block(c.w);
    switch (c.kind) {
    case KIND_NUMERIC:
        // The control keeps the value to all its decimals, but no value beyond
        // its range: it would read back other than it shows.
        if (auto* d = qobject_cast<QDoubleSpinBox*>(c.w)) {
            v = std::clamp(v, d->minimum(), d->maximum());
        } else if (auto* sp = qobject_cast<QSpinBox*>(c.w)) {
            v = std::clamp(v, static_cast<double>(sp->minimum()), static_cast<double>(sp->maximum()));
        }
        // This has to follow the clamping: a display limited to 10 that is sent 12 over and over
        // compares 10 with 10 and is left alone.
        if (NumericShows(c, v)) {
            return 0; // the live displays set every value on every frame
        }
        // Stored before the showing, because ShowNumeric takes the number from here, and so does a
        // reading made while the display still waits.
        c.value = v;
        if (!DeferShowing(ci)) ShowDeferred(ci);
        return 0;
    case KIND_SLIDE: {
        auto* sl = static_cast<QSlider*>(c.w);
        v = std::clamp(v, static_cast<double>(sl->minimum()), static_cast<double>(sl->maximum()));
        c.value = v;
        // The slider stands on whole steps only: 3.7 puts it at 3, while the label and a later
        // reading give 3.7.
        sl->setValue(static_cast<int>(TruncToInt(v)));
        UpdateSlideLabel(ci);
        return 0;
    }
    case KIND_BAR:
        // Unlike a slide, a bar keeps a value beyond its range. With a range of 0 to 100, a value
        // of 130 draws a full bar and reads back as 130.
        c.value = v;
        if (!DeferShowing(ci)) ShowDeferred(ci);
        return 0;
    case KIND_LED:
        c.value = v;
        ShowLed(ci);
        return 0;
    case KIND_TOGGLE_BUTTON:
    case KIND_BINARY_SWITCH:
        // Anything other than zero counts as on, so 0.2 checks the button and is kept as 1.0.
        c.value = v != 0.0 ? 1.0 : 0.0;
        static_cast<QAbstractButton*>(c.w)->setChecked(v != 0.0);
        return 0;
    case KIND_RING: {
        // The number is matched with the item values, not with positions. With the values 10, 20,
        // 40, writing 20 selects index 1, while writing 1 gives UIE_BAD_INDEX and leaves the
        // selection as it was.
        int idx = RingIndexOfValue(c.w, static_cast<int>(TruncToInt(v)));
        if (idx < 0) {
            return UIE_BAD_INDEX;
        }
        static_cast<QComboBox*>(c.w)->setCurrentIndex(idx);
        return 0;
    }
    case KIND_STRING:
    case KIND_TEXT_MSG: {
        char buf[64];
        // The %g format keeps six significant digits, so 1234567 becomes 1.23457e+06. The text
        // form of SetCtrlVal handles both of these kinds itself, so the call does not come back
        // here.
        std::snprintf(buf, sizeof buf, "%g", v);
        return SetCtrlVal(c.panel, c.id, buf);
    }
    default:
        return UIE_WRONG_KIND;
    }
}

int SetCtrlVal(int panel, int ctrl, double value) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        // A failed lookup is split in two: an unknown panel gives UIE_BAD_HANDLE, a known panel
        // without this control UIE_CTRL_NOT_FOUND.
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    PaceChange(gCtrl[ci].w);
    return WriteCtrlDouble(ci, value);
}

int SetCtrlVal(int panel, int ctrl, int value) {
    return SetCtrlVal(panel, ctrl, static_cast<double>(value));
}
int SetCtrlVal(int panel, int ctrl, unsigned value) {
    return SetCtrlVal(panel, ctrl, static_cast<double>(value));
}

// Text controls take the string as it is, with null treated as empty; other kinds that hold a
// number get it parsed and passed to WriteCtrlDouble.
int SetCtrlVal(int panel, int ctrl, const char* value) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    CtrlRec& c = gCtrl[ci];
    PaceChange(c.w);
    QString text = QString::fromUtf8(value != nullptr ? value : "");
    QSignalBlocker block(c.w);
    switch (c.kind) {
    case KIND_STRING:
        static_cast<QLineEdit*>(c.w)->setText(text);
        return 0;
    case KIND_TEXT_MSG:
        static_cast<QLabel*>(c.w)->setText(text);
        // Only labels with ids from kCreatedCtrlIdBase upward are resized to fit their new text.
        if (c.id >= kCreatedCtrlIdBase) {
            c.w->adjustSize();
        }
        return 0;
    case KIND_TEXT_BOX: {
        // A text box grows: the text is appended to what it shows.
        auto* tb = static_cast<QPlainTextEdit*>(c.w);
        // A separate cursor puts the text at the end, wherever the widget's own cursor stands and
        // whatever is selected. No line break is added, so the caller supplies it.
        QTextCursor cur(tb->document());
        cur.movePosition(QTextCursor::End);
        cur.insertText(text);
        return 0;
    }
    // Refused by name, as the default branch would otherwise take "1" or "0" as the state of a
    // toggle button or switch.
    case KIND_COMMAND_BUTTON:
    case KIND_TOGGLE_BUTTON:
    case KIND_BINARY_SWITCH:
        return UIE_WRONG_KIND;
    default: {
        bool ok = false;
        // The whole text must be a number in C notation, whatever the system locale: " 2.5 " is
        // accepted, "2.5 V" is not.
        double v = text.trimmed().toDouble(&ok);
        return ok ? WriteCtrlDouble(ci, v) : UIE_WRONG_KIND;
    }
    }
}

int GetCtrlVal(int panel, int ctrl, double* value) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    return ReadCtrlDouble(ci, value);
}

// A whole-number reading: truncated toward zero, its low bits kept in the
// unsigned type of the same width (-1.0 reads 65535 as uint16_t, -1 as int).
template <typename T> static int GetCtrlWhole(int panel, int ctrl, T* value) {
    double v = 0.0;
    int rc = GetCtrlVal(panel, ctrl, &v);
    // The target is written only on success. Going through the unsigned type makes the narrowing
    // wrap: 70000 read as uint16_t gives 70000 - 65536 = 4464.
    if (rc == 0) {
        *value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(TruncToInt(v)));
    }
    return rc;
}

int GetCtrlVal(int panel, int ctrl, int* value) {
    return GetCtrlWhole(panel, ctrl, value);
}
int GetCtrlVal(int panel, int ctrl, uint16_t* value) {
    return GetCtrlWhole(panel, ctrl, value);
}
int GetCtrlVal(int panel, int ctrl, int16_t* value) {
    return GetCtrlWhole(panel, ctrl, value);
}
int GetCtrlVal(int panel, int ctrl, uint32_t* value) {
    return GetCtrlWhole(panel, ctrl, value);
}

int GetCtrlVal(int panel, int ctrl, char* value, size_t size) {
    if (value == nullptr || size == 0) {
        return UIE_BAD_INDEX;
    }
    // Terminated before the lookup, so a caller that ignores the return code finds an empty string
    // after a failure.
    value[0] = '\0';
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    CtrlRec& c = gCtrl[ci];
    QString text;
    switch (c.kind) {
    case KIND_STRING:
        text = static_cast<QLineEdit*>(c.w)->text();
        break;
    case KIND_TEXT_MSG:
        text = static_cast<QLabel*>(c.w)->text();
        break;
    case KIND_TEXT_BOX:
        text = static_cast<QPlainTextEdit*>(c.w)->toPlainText();
        break;
    case KIND_RING:
        text = static_cast<QComboBox*>(c.w)->currentText();
        break;
    case KIND_NUMERIC:
        // The text of a spin box includes its prefix and suffix, so it need not parse as a number.
        text = static_cast<QAbstractSpinBox*>(c.w)->text();
        break;
    default:
        return UIE_WRONG_KIND;
    }
    CopyText(value, size, text.toUtf8().constData());
    return 0;
}

// ---------------------------------------------------------------------------
// Rings and lists
static int RingCtrl(int panel, int ctrl, QComboBox** cb) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    if (gCtrl[ci].kind != KIND_RING) {
        return UIE_WRONG_KIND;
    }
    *cb = static_cast<QComboBox*>(gCtrl[ci].w);
    return ci;
}

int GetNumListItems(int panel, int ctrl, int* count) {
    QComboBox* cb = nullptr;
    int rc = RingCtrl(panel, ctrl, &cb);
    if (rc < 0) {
        return rc;
    }
    *count = cb->count();
    return 0;
}

int InsertListItem(int panel, int ctrl, int index, const char* label, int value) {
    QComboBox* cb = nullptr;
    int rc = RingCtrl(panel, ctrl, &cb);
    if (rc < 0) {
        return rc;
    }
    // Both -1 and the current item count append; other positions outside the list are refused.
    if (index < -1 || index > cb->count()) {
        return UIE_BAD_INDEX;
    }
    QSignalBlocker block(cb);
    // Items that had no value of their own keep their index as value.
    for (int i = 0; i < cb->count(); i++) {
        // Without this, an insertion at 0 would turn the implicit value 1 of the second item into
        // 2, as its index moves. It must run before the insertion.
        if (!cb->itemData(i).isValid()) {
            cb->setItemData(i, i);
        }
    }
    cb->insertItem(index < 0 ? cb->count() : index, QString::fromUtf8(label != nullptr ? label : ""), value);
    return 0;
}

int DeleteListItem(int panel, int ctrl, int index, int count) {
    QComboBox* cb = nullptr;
    int rc = RingCtrl(panel, ctrl, &cb);
    if (rc < 0) {
        return rc;
    }
    if (index < 0 || index >= cb->count()) {
        return UIE_BAD_INDEX;
    }
    // As with an insertion, implicit values are fixed before the indexes move: after item 0 of
    // three is removed, the other two still read 1 and 2.
    for (int i = 0; i < cb->count(); i++) {
        if (!cb->itemData(i).isValid()) {
            cb->setItemData(i, i);
        }
    }
    // A negative count, or one that reaches past the end, means up to the last item: with 5 items,
    // index 3 and count 4, two are removed.
    int n = (count < 0 || index + count > cb->count()) ? cb->count() - index : count;
    QSignalBlocker block(cb);
    for (int i = 0; i < n; i++) {
        // The index stays the same, since the following items move up after each removal.
        cb->removeItem(index);
    }
    return 0;
}

int ClearListCtrl(int panel, int ctrl) {
    QComboBox* cb = nullptr;
    int rc = RingCtrl(panel, ctrl, &cb);
    if (rc < 0) {
        return rc;
    }
    QSignalBlocker block(cb);
    // An empty ring has no current item, so reading its number afterwards gives UIE_BAD_INDEX.
    cb->clear();
    return 0;
}

int GetIndexFromValue(int panel, int ctrl, int* index, int value) {
    QComboBox* cb = nullptr;
    int rc = RingCtrl(panel, ctrl, &cb);
    if (rc < 0) {
        return rc;
    }
    *index = RingIndexOfValue(cb, value);
    // When no item has the value, the caller gets the error and also -1 in the index.
    return *index < 0 ? UIE_BAD_INDEX : 0;
}

int GetCtrlIndex(int panel, int ctrl, int* index) {
    QComboBox* cb = nullptr;
    int rc = RingCtrl(panel, ctrl, &cb);
    if (rc < 0) {
        return rc;
    }
    *index = cb->currentIndex();
    // An empty selection is no error here: the index is -1 and the return code 0.
    return 0;
}

// Selects by position, whereas SetCtrlVal selects a ring item by its value.
int SetCtrlIndex(int panel, int ctrl, int index) {
    QComboBox* cb = nullptr;
    int rc = RingCtrl(panel, ctrl, &cb);
    if (rc < 0) {
        return rc;
    }
    if (index < 0 || index >= cb->count()) {
        return UIE_BAD_INDEX;
    }
    QSignalBlocker block(cb);
    cb->setCurrentIndex(index);
    return 0;
}

int ResetTextBox(int panel, int ctrl, const char* text) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    if (gCtrl[ci].kind != KIND_TEXT_BOX) {
        return UIE_WRONG_KIND;
    }
    QSignalBlocker block(gCtrl[ci].w);
    // Replaces the whole content, where SetCtrlVal on a text box appends.
    static_cast<QPlainTextEdit*>(gCtrl[ci].w)->setPlainText(QString::fromUtf8(text != nullptr ? text : ""));
    return 0;
}

int ScrollTextBoxToEnd(int panel, int ctrl) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    if (gCtrl[ci].kind != KIND_TEXT_BOX) {
        return UIE_WRONG_KIND;
    }
    // The box scrolls by whole lines; at its end the lines that fit are the last
    // ones, and a box not yet shown takes its end again when it is.
    QScrollBar* bar = static_cast<QPlainTextEdit*>(gCtrl[ci].w)->verticalScrollBar();
    bar->setValue(bar->maximum());
    return 0;
}

int SetActiveCtrl(int panel, int ctrl) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    gCtrl[ci].w->setFocus(Qt::OtherFocusReason);
    return 0;
}

int GetActiveCtrl(int panel) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    // Qt remembers the focus widget of a panel even while its window is not active, so this also
    // answers for a panel in the background.
    QWidget* f = p->w->focusWidget();
    for (int i = 0; i < p->nCtrls; i++) {
        const CtrlRec& c = gCtrl[p->ctrl[i]];
        // The focus may sit on an inner widget, such as the edit line within a control, so the
        // ancestors count as well.
        if (f != nullptr && (c.w == f || c.w->isAncestorOf(f))) {
            return c.id;
        }
    }
    // Returned when nothing in the panel has the focus or the focused widget belongs to none of
    // its controls.
    return 0;
}
