// SPDX-License-Identifier: GPL-3.0-or-later
// Turns Qt signals and mouse, key and window events into the program's events.
// Values set from code block the widget's signals, so only the operator's
// changes arrive here. Dimmed controls get nothing but the right click.
#include "ui/ui_internal.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

#include "ui/ui.h"

static const char* kCtrlProp = "_uiCtrl";     // control index on every watched widget
static const char* kPanelProp = "_uiPanel";   // panel handle on a panel's top widget
static const char* kHelpOfProp = "_uiHelpOf"; // on a caption or value label: its control

void ParseCellEdit(int ci, QTableWidgetItem* item); // ui_table.cpp

class UiFilter : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* ev) override;

  private:
    bool ctrlEvent(int ci, QWidget* w, QEvent* ev);
    bool panelEvent(int panel, QWidget* w, QEvent* ev);
    // A mouse event that a child ignores reaches its parent again; both are
    // watched for the same control, so it is delivered only once.
    int lastCtrl = -1;
    int lastType = 0;
    quint64 lastStamp = 0;
    QPointF lastPos;
};

static UiFilter* gFilter = nullptr;

// The field the operator is typing into and has not yet committed (-1: none).
// Command buttons do not take the focus, so its editing is not finished by a
// click or a shortcut: whatever the operator does next commits it first.
static int gEditingCtrl = -1;
static int gCommittingEdit = 0;

QObject* EventFilterObject() {
    if (gFilter == nullptr) {
        gFilter = new UiFilter();
    }
    return gFilter;
}

static bool IsOperable(int ci) {
    const CtrlRec& c = gCtrl[ci];
    return c.w->isEnabled();
}

// ---------------------------------------------------------------------------
// Typed numbers beyond a field's range. The spin box would drop such a key in
// silence ("40" into 0 to 31 shows 4) or put its old value back when the typing
// ends: the operator is told the field's range instead, and the field keeps its
// previous value.
static int gEditRefused = 0; // a typed value was refused since the last pending commit
// The control whose click or shortcut was stopped by a refusal: the rest of that
// click (its release, its commit) does nothing either. A new press or key ends it.
static int gStoppedCtrl = -1;

static QString FieldName(const CtrlRec& c) {
    QString name = c.w->accessibleName();
    return name.isEmpty() ? c.w->objectName() : name;
}

static void SpinLimits(QAbstractSpinBox* sb, double* lo, double* hi, int* decimals) {
    if (auto* d = qobject_cast<QDoubleSpinBox*>(sb)) {
        *lo = d->minimum();
        *hi = d->maximum();
        *decimals = d->decimals();
    } else if (auto* s = qobject_cast<QSpinBox*>(sb)) {
        *lo = s->minimum();
        *hi = s->maximum();
        *decimals = 0;
    }
}

void ShowRangeTooltip(int ci) {
    CtrlRec& c = gCtrl[ci];
    double lo = 0, hi = 0;
    int decimals = 0;
    if (c.kind == KIND_NUMERIC && !c.indicator) {
        SpinLimits(static_cast<QAbstractSpinBox*>(c.w), &lo, &hi, &decimals);
    } else if (c.kind == KIND_SLIDE) {
        lo = static_cast<QSlider*>(c.w)->minimum();
        hi = static_cast<QSlider*>(c.w)->maximum();
    } else {
        return;
    }
    c.w->setToolTip(
        QStringLiteral("%1: %2 to %3")
            .arg(FieldName(c), QString::number(lo, 'f', decimals), QString::number(hi, 'f', decimals)));
}

// The text of a spin box without its prefix and suffix.
static QString CleanOf(QAbstractSpinBox* sb, QString text) {
    QString prefix, suffix;
    if (auto* d = qobject_cast<QDoubleSpinBox*>(sb)) {
        prefix = d->prefix();
        suffix = d->suffix();
    } else if (auto* s = qobject_cast<QSpinBox*>(sb)) {
        prefix = s->prefix();
        suffix = s->suffix();
    }
    if (!prefix.isEmpty() && text.startsWith(prefix)) text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix)) text.chop(suffix.size());
    return text.trimmed();
}

// 1 when text is a number (or a lone minus sign) that the field cannot take.
static int BeyondRange(QAbstractSpinBox* sb, const QString& text, double* typed) {
    double lo = 0, hi = 0;
    int decimals = 0;
    SpinLimits(sb, &lo, &hi, &decimals);
    QString clean = CleanOf(sb, text);
    if (clean == QLatin1String("-")) {
        *typed = -1;
        return lo >= 0 ? 1 : 0;
    }
    bool ok = false;
    double v = sb->locale().toDouble(clean, &ok);
    if (!ok) {
        v = clean.toDouble(&ok);
    }
    if (!ok) {
        return 0;
    }
    *typed = v;
    return v < lo || v > hi ? 1 : 0;
}

static void RefuseTyped(int ci, const QString& text) {
    CtrlRec& c = gCtrl[ci];
    auto* sb = static_cast<QAbstractSpinBox*>(c.w);
    double lo = 0, hi = 0;
    int decimals = 0;
    SpinLimits(sb, &lo, &hi, &decimals);
    // the field shows its previous value again; the typing is over
    c.typing = c.dirty = c.enter = 0;
    EditCommitted(ci);
    ShowNumeric(ci);
    gEditRefused = 1;
    QString message =
        QStringLiteral(" %1 takes values from %2 to %3. \n %4 is not taken: the field keeps %5.")
            .arg(FieldName(c), QString::number(lo, 'f', decimals), QString::number(hi, 'f', decimals),
                 CleanOf(sb, text), QString::number(c.shown, 'f', decimals));
    MessagePopup("ATTENTION!", message.toUtf8().constData());
}

// What the key would make of the text, as the line edit would insert it.
static QString TextAfterKey(QLineEdit* le, const QString& key) {
    QString text = le->text();
    if (le->hasSelectedText()) {
        text.replace(le->selectionStart(), le->selectedText().size(), key);
    } else {
        text.insert(le->cursorPosition(), key);
    }
    return text;
}

// A key that would take a number field beyond its range: refused, visibly.
static bool RefusesKey(int ci, QKeyEvent* ke) {
    CtrlRec& c = gCtrl[ci];
    if (c.kind != KIND_NUMERIC || c.indicator || ke->text().isEmpty()) {
        return false;
    }
    const QString key = ke->text();
    for (QChar ch : key) {
        if (!ch.isDigit() && ch != QLatin1Char('-') && ch != QLatin1Char('+')) {
            return false;
        }
    }
    auto* sb = static_cast<QAbstractSpinBox*>(c.w);
    QLineEdit* le = sb->findChild<QLineEdit*>();
    if (le == nullptr) {
        return false;
    }
    QString after = TextAfterKey(le, key);
    int pos = 0;
    double typed = 0;
    if (sb->validate(after, pos) != QValidator::Invalid || !BeyondRange(sb, after, &typed)) {
        return false; // the widget takes it, or refuses it for another reason than the range
    }
    RefuseTyped(ci, after);
    return true;
}

int RefuseTypedBeyondRange(int ci) {
    CtrlRec& c = gCtrl[ci];
    if (c.kind != KIND_NUMERIC || c.indicator || !c.typing) {
        return 0;
    }
    auto* sb = static_cast<QAbstractSpinBox*>(c.w);
    double typed = 0;
    QString text = sb->text();
    if (!BeyondRange(sb, text, &typed)) {
        return 0;
    }
    RefuseTyped(ci, text);
    return 1;
}

int TakeEditRefused() {
    int r = gEditRefused;
    gEditRefused = 0;
    return r;
}

void StopRestOfAction(int ci) {
    gStoppedCtrl = ci;
}

int ActionStopped(int ci) {
    return ci == gStoppedCtrl ? 1 : 0;
}

// A right click on a control's caption or value label (the POWER number) asks
// for the control's help; nothing else about them changes.
static bool CompanionEvent(int ci, QEvent* ev) {
    QEvent::Type t = ev->type();
    if (t == QEvent::ContextMenu) {
        return true;
    }
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick &&
        t != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* me = static_cast<QMouseEvent*>(ev);
    if (me->button() != Qt::RightButton) {
        return false;
    }
    if (t == QEvent::MouseButtonPress && ci >= 0 && ci < kMaxCtrls && gCtrl[ci].used) {
        DispatchCtrl(ci, EVENT_RIGHT_CLICK, 0, 0);
    }
    return true;
}

bool UiFilter::eventFilter(QObject* obj, QEvent* ev) {
    QVariant hv = obj->property(kHelpOfProp);
    if (hv.isValid()) {
        return CompanionEvent(hv.toInt(), ev);
    }
    QVariant pv = obj->property(kPanelProp);
    if (pv.isValid()) {
        return panelEvent(pv.toInt(), static_cast<QWidget*>(obj), ev);
    }
    QVariant cv = obj->property(kCtrlProp);
    if (cv.isValid()) {
        int ci = cv.toInt();
        if (ci >= 0 && ci < kMaxCtrls && gCtrl[ci].used) {
            return ctrlEvent(ci, static_cast<QWidget*>(obj), ev);
        }
    }
    return false;
}

static bool ChangesValue(CtrlKind k) {
    return k == KIND_COMMAND_BUTTON || k == KIND_TOGGLE_BUTTON || k == KIND_BINARY_SWITCH || k == KIND_RING ||
           k == KIND_SLIDE;
}

bool UiFilter::ctrlEvent(int ci, QWidget* w, QEvent* ev) {
    CtrlRec& c = gCtrl[ci];
    QEvent::Type t = ev->type();
    bool mouse =
        t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick;
    if (mouse) {
        auto* me = static_cast<QMouseEvent*>(ev);
        // A dimmed control still gives its help on a right click: that is
        // when the operator wonders why it does not answer.
        if (!IsOperable(ci) && me->button() != Qt::RightButton) {
            return true;
        }
        bool repeat = lastCtrl == ci && lastType == static_cast<int>(t) && lastStamp == me->timestamp() &&
                      lastPos == me->globalPosition();
        if (!repeat && t != QEvent::MouseButtonRelease) {
            gStoppedCtrl = -1; // a new click
        }
        lastCtrl = ci;
        lastType = static_cast<int>(t);
        lastStamp = me->timestamp();
        lastPos = me->globalPosition();
        int y = static_cast<int>(me->position().y());
        int x = static_cast<int>(me->position().x());
        if (me->button() == Qt::RightButton) {
            // A right click only asks for help: it never reaches the widget.
            // the second press of a double click comes as a double-click event
            if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) && !repeat) {
                DispatchCtrl(ci, EVENT_RIGHT_CLICK, y, x);
            }
            return true;
        }
        if (me->button() == Qt::LeftButton && !repeat) {
            if (t == QEvent::MouseButtonPress) {
                DispatchCtrl(ci, EVENT_LEFT_CLICK, y, x);
            } else if (t == QEvent::MouseButtonDblClick) {
                DispatchCtrl(ci, EVENT_LEFT_DOUBLE_CLICK, y, x);
            }
        }
        // An indicator shows its value but the operator cannot change it.
        if (c.used && c.indicator && ChangesValue(c.kind)) {
            return true;
        }
        return false;
    }
    if (t == QEvent::ContextMenu) {
        return true;
    }
    if (t == QEvent::Wheel && c.indicator && ChangesValue(c.kind)) {
        return true;
    }
    if (t == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        gStoppedCtrl = -1;
        if (c.indicator && ChangesValue(c.kind)) {
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            RefuseTypedBeyondRange(ci);
            c.enter = 1;
        }
        // a spin box has the focus and hands its keys to its line edit itself
        return w == c.w && RefusesKey(ci, ke);
    }
    if (t == QEvent::FocusOut && c.kind == KIND_NUMERIC && w == c.w) {
        RefuseTypedBeyondRange(ci);
    }
    if (t == QEvent::FocusOut && c.kind == KIND_TEXT_BOX && c.dirty) {
        c.dirty = 0;
        DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
    }
    return false;
}

bool UiFilter::panelEvent(int panel, QWidget* w, QEvent* ev) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr || p->w != w) {
        return false;
    }
    switch (ev->type()) {
    case QEvent::Close:
        // The panel callback decides whether the window goes.
        ev->ignore();
        DispatchPanel(panel, EVENT_CLOSE, 0, 0);
        return true;
    case QEvent::Resize:
        if (ev->spontaneous() && w->isVisible()) {
            DispatchPanel(panel, EVENT_PANEL_SIZE, 0, 0);
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::RightButton) {
            DispatchPanel(panel, EVENT_RIGHT_CLICK, static_cast<int>(me->position().y()),
                          static_cast<int>(me->position().x()));
            return true;
        }
        return false;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Pending edits
void EditCommitted(int ci) {
    if (ci == gEditingCtrl) {
        gEditingCtrl = -1;
    }
}

// A cell editor of a table holds typed text until Enter or leaving the cell.
static int CommitCellEditor(int except) {
    QWidget* f = QApplication::focusWidget();
    if (f == nullptr || f->property(kCtrlProp).isValid()) {
        return 0;
    }
    for (QWidget* a = f->parentWidget(); a != nullptr; a = a->parentWidget()) {
        QVariant cv = a->property(kCtrlProp);
        if (!cv.isValid()) {
            continue;
        }
        int ci = cv.toInt();
        if (ci < 0 || ci >= kMaxCtrls || ci == except || !gCtrl[ci].used || gCtrl[ci].kind != KIND_TABLE) {
            return 0;
        }
        // as Enter in the cell does, but now: its delegate would commit only
        // at the next pass of the event loop
        auto* t = static_cast<QTableWidget*>(gCtrl[ci].w);
        QAbstractItemDelegate* d = t->itemDelegateForIndex(t->currentIndex());
        if (d == nullptr) {
            return 0;
        }
        emit d->commitData(f);
        emit d->closeEditor(f, QAbstractItemDelegate::NoHint);
        return 1;
    }
    return 0;
}

int CommitPendingEdit(int except) {
    if (gCommittingEdit) {
        return 0;
    }
    gCommittingEdit = 1;
    int ran = CommitCellEditor(except);
    int ci = gEditingCtrl;
    gEditingCtrl = -1;
    if (ci >= 0 && ci < kMaxCtrls && gCtrl[ci].used && gCtrl[ci].w != nullptr) {
        CtrlRec& c = gCtrl[ci];
        if (c.kind == KIND_NUMERIC && RefuseTypedBeyondRange(ci)) {
            gCommittingEdit = 0;
            return 1; // refused and said so: the field keeps its value
        }
        if (c.kind == KIND_NUMERIC) {
            // takes the typed text as the value (VAL_CHANGED when it differs)
            // and shows it the way the control formats it
            static_cast<QAbstractSpinBox*>(c.w)->interpretText();
        }
        int go = c.dirty;
        c.dirty = c.typing = c.enter = 0;
        if (go) {
            DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
            ran = 1;
        }
    }
    gCommittingEdit = 0;
    return ran;
}

int PendingEditCtrl() {
    return gEditingCtrl;
}

int TypedNumber(int ci, double* v) {
    if (ci != gEditingCtrl || gCtrl[ci].kind != KIND_NUMERIC || !gCtrl[ci].typing) {
        return 0;
    }
    auto* sb = static_cast<QAbstractSpinBox*>(gCtrl[ci].w);
    QString text = sb->text();
    int pos = 0;
    if (sb->validate(text, pos) != QValidator::Acceptable) {
        return 0;
    }
    if (auto* d = qobject_cast<QDoubleSpinBox*>(sb)) {
        *v = d->valueFromText(d->cleanText());
        return 1;
    }
    if (auto* s = qobject_cast<QSpinBox*>(sb)) {
        bool ok = false;
        int iv = s->locale().toInt(s->cleanText(), &ok);
        if (ok) {
            *v = iv;
        }
        return ok ? 1 : 0;
    }
    return 0;
}

static void Watch(int ci, QWidget* w) {
    w->setProperty(kCtrlProp, ci);
    w->installEventFilter(EventFilterObject());
}

static void ValueThenCommit(int ci) {
    DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
    DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
}

static void AttachSpin(int ci, QAbstractSpinBox* sb) {
    QLineEdit* le = sb->findChild<QLineEdit*>();
    if (le != nullptr) {
        QObject::connect(le, &QLineEdit::textEdited, sb, [ci]() {
            gCtrl[ci].typing = 1;
            gEditingCtrl = ci;
        });
    }
    auto changed = [ci](double v) {
        CtrlRec& c = gCtrl[ci];
        if (v == c.shown) {
            return; // Enter re-reads the text and reports the same value again
        }
        c.shown = v;
        c.value = v;
        c.dirty = 1;
        DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
        if (!c.typing) {
            // Arrows, wheel and up/down keys commit each step at once.
            c.dirty = 0;
            DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
        }
    };
    if (auto* d = qobject_cast<QDoubleSpinBox*>(sb)) {
        QObject::connect(d, &QDoubleSpinBox::valueChanged, d, changed);
    } else if (auto* s = qobject_cast<QSpinBox*>(sb)) {
        QObject::connect(s, &QSpinBox::valueChanged, s, [changed](int v) { changed(v); });
    }
    QObject::connect(sb, &QAbstractSpinBox::editingFinished, sb, [ci]() {
        CtrlRec& c = gCtrl[ci];
        int go = c.dirty || c.enter;
        c.dirty = c.typing = c.enter = 0;
        if (go) {
            DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
        }
    });
}

void AttachCtrlEvents(int ci) {
    CtrlRec& c = gCtrl[ci];
    QWidget* w = c.w;
    Watch(ci, w);
    const QList<QWidget*> kids = w->findChildren<QWidget*>();
    for (QWidget* k : kids) {
        Watch(ci, k);
    }
    for (QWidget* l : {c.caption, c.valueLabel}) {
        if (l != nullptr) {
            l->setProperty(kHelpOfProp, ci);
            l->installEventFilter(EventFilterObject());
        }
    }
    switch (c.kind) {
    case KIND_COMMAND_BUTTON:
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked, w,
                         [ci]() { DispatchCtrl(ci, EVENT_COMMIT, 0, 0); });
        break;
    case KIND_TOGGLE_BUTTON:
    case KIND_BINARY_SWITCH:
        // Every change of state, by a click, a key or an assistive tool (which
        // toggles without clicking); a value set by the program blocks it.
        QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::toggled, w, [ci](bool on) {
            gCtrl[ci].value = on ? 1.0 : 0.0;
            ValueThenCommit(ci);
        });
        break;
    case KIND_NUMERIC:
        AttachSpin(ci, static_cast<QAbstractSpinBox*>(w));
        break;
    case KIND_RING:
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, w,
                         [ci](int) { ValueThenCommit(ci); });
        break;
    case KIND_STRING: {
        auto* le = static_cast<QLineEdit*>(w);
        QObject::connect(le, &QLineEdit::textEdited, le, [ci]() {
            gCtrl[ci].dirty = 1;
            gEditingCtrl = ci;
            DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
        });
        QObject::connect(le, &QLineEdit::editingFinished, le, [ci]() {
            CtrlRec& c = gCtrl[ci];
            int go = c.dirty || c.enter;
            c.dirty = c.enter = 0;
            if (go) {
                DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
            }
        });
        break;
    }
    case KIND_TEXT_BOX:
        QObject::connect(static_cast<QPlainTextEdit*>(w), &QPlainTextEdit::textChanged, w, [ci]() {
            gCtrl[ci].dirty = 1;
            gEditingCtrl = ci;
            DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
        });
        break;
    case KIND_SLIDE: {
        auto* s = static_cast<QSlider*>(w);
        QObject::connect(s, &QSlider::valueChanged, s, [ci, s](int v) {
            CtrlRec& c = gCtrl[ci];
            c.value = v;
            UpdateSlideLabel(ci);
            DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
            if (s->isSliderDown()) {
                c.dirty = 1;
            } else {
                DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
            }
        });
        QObject::connect(s, &QSlider::sliderReleased, s, [ci]() {
            if (gCtrl[ci].dirty) {
                gCtrl[ci].dirty = 0;
                DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
            }
        });
        break;
    }
    case KIND_TABLE: {
        auto* t = static_cast<QTableWidget*>(w);
        QObject::connect(t, &QTableWidget::itemChanged, t, [ci](QTableWidgetItem* item) {
            ParseCellEdit(ci, item);
            DispatchCtrl(ci, EVENT_VAL_CHANGED, item->row() + 1, item->column() + 1);
            DispatchCtrl(ci, EVENT_COMMIT, item->row() + 1, item->column() + 1);
        });
        break;
    }
    default:
        break;
    }
}

void AttachPanelEvents(int panel) {
    PanelRec* p = FindPanel(panel);
    p->w->setProperty(kPanelProp, panel);
    p->w->installEventFilter(EventFilterObject());
}

// Cuts every connection of a widget's signals but destroyed(): Qt forgets the
// widget through that one when it is deleted (the accessible interface kept for
// it, a label's buddy). Cut too, a dead widget's interface would stay filed under
// its address and be handed to the next widget built there.
static void DisconnectAllButDestroyed(QObject* k) {
    const QMetaObject* mo = k->metaObject();
    for (int i = 0; i < mo->methodCount(); i++) {
        const QMetaMethod m = mo->method(i); // destroyed(QObject*) and destroyed()
        if (m.methodType() == QMetaMethod::Signal && m.name() != "destroyed") {
            QObject::disconnect(k, m, nullptr, QMetaMethod());
        }
    }
}

void DetachCtrl(int ci) {
    CtrlRec& c = gCtrl[ci];
    if (!c.used || c.w == nullptr) {
        return;
    }
    ClearComboOf(ci);
    ForgetPlots(ci);
    for (QWidget* l : {c.caption, c.valueLabel}) {
        if (l != nullptr) {
            l->removeEventFilter(EventFilterObject());
            l->setProperty(kHelpOfProp, QVariant());
        }
    }
    QList<QWidget*> kids = c.w->findChildren<QWidget*>();
    kids.append(c.w);
    for (QWidget* k : kids) {
        k->removeEventFilter(EventFilterObject());
        k->setProperty(kCtrlProp, QVariant());
        DisconnectAllButDestroyed(k);
    }
}
