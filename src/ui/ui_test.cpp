// SPDX-License-Identifier: GPL-3.0-or-later
// Hooks for tests and tools: operator actions, widgets behind handles, screenshots.
#include "ui/ui_test.h"
#include "ui/ui_internal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

void ForgetResources();            // ui_panels.cpp
void ComboPick(int ci, int index); // ui_combo.cpp

static quint64 gSyntheticStamp = 1;

QWidget* UiTest_PanelWidget(int panel) {
    PanelRec* p = FindPanel(panel);
    return p != nullptr ? p->w : nullptr;
}

QWidget* UiTest_Widget(int panel, int ctrl) {
    ShowDeferredValues(true); // the widget shows what its control holds
    SyncDisplayWidgets();     // a display's spin box too, not only what the display draws
    int ci = FindCtrl(panel, ctrl);
    return ci >= 0 ? gCtrl[ci].w : nullptr;
}

std::string UiTest_ShownText(int panel, int ctrl) {
    int ci = FindCtrl(panel, ctrl);
    return ci >= 0 ? DisplayShownText(ci).toStdString() : std::string();
}

int UiTest_CheckCtrlKind(int panel, int ctrl) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return 0;
    }
    return gCtrl[ci].kind == gCtrl[ci].declaredKind ? 1 : 0;
}

// What the operator can reach: not dimmed (itself or its panel), not hidden.
static int Reachable(int panel, int ctrl) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return -1;
    }
    QWidget* w = gCtrl[ci].w;
    if (!w->isEnabled() || w->isHidden()) {
        return -1;
    }
    return ci;
}

int UiTest_Commit(int panel, int ctrl) {
    int ci = Reachable(panel, ctrl);
    if (ci < 0) {
        return 0;
    }
    CtrlRec& c = gCtrl[ci];
    switch (c.kind) {
    case KIND_COMMAND_BUTTON:
    case KIND_TOGGLE_BUTTON:
    case KIND_BINARY_SWITCH:
        if (c.indicator) {
            return 0;
        }
        static_cast<QAbstractButton*>(c.w)->click();
        return 1;
    case KIND_NUMERIC:
    case KIND_STRING:
    case KIND_TEXT_BOX:
    case KIND_RING:
    case KIND_SLIDE:
    case KIND_TABLE:
        if (c.indicator) {
            return 0;
        }
        c.dirty = c.typing = c.enter = 0;
        DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
        return 1;
    default:
        return 0;
    }
}

int UiTest_UserSetValue(int panel, int ctrl, double value) {
    int ci = Reachable(panel, ctrl);
    if (ci < 0 || gCtrl[ci].indicator) {
        return 0;
    }
    CtrlRec& c = gCtrl[ci];
    QWidget* w = c.w;
    {
        QSignalBlocker block(w);
        switch (c.kind) {
        case KIND_NUMERIC:
            // the widget takes what can be typed into it: its decimals and range
            if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
                d->setValue(value);
                c.value = c.shown = d->value();
            } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
                s->setValue(static_cast<int>(value));
                c.value = c.shown = s->value();
            }
            break;
        case KIND_RING: {
            int idx = RingIndexOfValue(w, static_cast<int>(value));
            if (idx < 0) {
                return 0;
            }
            static_cast<QComboBox*>(w)->setCurrentIndex(idx);
            break;
        }
        case KIND_TOGGLE_BUTTON:
        case KIND_BINARY_SWITCH:
            static_cast<QAbstractButton*>(w)->setChecked(value != 0.0);
            c.value = value != 0.0 ? 1.0 : 0.0;
            break;
        case KIND_SLIDE: {
            auto* s = static_cast<QSlider*>(w);
            s->setValue(static_cast<int>(value));
            c.value = s->value();
            UpdateSlideLabel(ci);
            break;
        }
        default:
            return 0;
        }
    }
    c.dirty = c.typing = c.enter = 0;
    DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
    DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
    return 1;
}

int UiTest_UserSetText(int panel, int ctrl, const char* text) {
    int ci = Reachable(panel, ctrl);
    if (ci < 0 || gCtrl[ci].indicator) {
        return 0;
    }
    CtrlRec& c = gCtrl[ci];
    QString t = QString::fromUtf8(text != nullptr ? text : "");
    if (c.kind == KIND_NUMERIC) {
        bool ok = false;
        double v = t.trimmed().toDouble(&ok);
        return ok ? UiTest_UserSetValue(panel, ctrl, v) : 0;
    }
    {
        QSignalBlocker block(c.w);
        if (c.kind == KIND_STRING) {
            static_cast<QLineEdit*>(c.w)->setText(t);
        } else if (c.kind == KIND_TEXT_BOX) {
            static_cast<QPlainTextEdit*>(c.w)->setPlainText(t);
        } else {
            return 0;
        }
    }
    c.dirty = c.typing = c.enter = 0;
    DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
    DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
    return 1;
}

int UiTest_UserSetCell(int panel, int ctrl, int column, int row, double value) {
    int ci = Reachable(panel, ctrl);
    if (ci < 0 || gCtrl[ci].kind != KIND_TABLE || gCtrl[ci].indicator) {
        return 0;
    }
    auto* t = static_cast<QTableWidget*>(gCtrl[ci].w);
    QTableWidgetItem* it = t->item(row - 1, column - 1);
    if (it == nullptr || !(it->flags() & Qt::ItemIsEditable) || !(it->flags() & Qt::ItemIsEnabled)) {
        return 0;
    }
    // as the cell editor does: the typed text replaces the shown text
    it->setData(Qt::EditRole, QString::number(value, 'g', 17));
    return 1;
}

int UiTest_ComboPick(int panel, int ctrl, int index) {
    int ci = Reachable(panel, ctrl);
    if (ci < 0 || gCtrl[ci].comboMenu == nullptr || gCtrl[ci].indicator) {
        return 0;
    }
    ComboPick(ci, index);
    return 1;
}

static QWidget* MouseTarget(QWidget* w) {
    if (auto* t = qobject_cast<QTableWidget*>(w)) {
        return t->viewport();
    }
    return w;
}

static void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button) {
    QPointF local(w->width() / 2.0, w->height() / 2.0);
    QPointF global = w->mapToGlobal(local);
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent ev(type, local, global, button, buttons, Qt::NoModifier);
    ev.setTimestamp(gSyntheticStamp++);
    QApplication::sendEvent(w, &ev);
}

int UiTest_Event(int panel, int ctrl, int event) {
    int ci = Reachable(panel, ctrl);
    if (event == EVENT_RIGHT_CLICK) {
        // help is there on a dimmed control too
        int any = FindCtrl(panel, ctrl);
        ci = any >= 0 && !gCtrl[any].w->isHidden() ? any : -1;
    }
    if (ci < 0) {
        return 0;
    }
    QWidget* w = MouseTarget(gCtrl[ci].w);
    switch (event) {
    case EVENT_LEFT_CLICK:
        SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton);
        return 1;
    case EVENT_LEFT_DOUBLE_CLICK:
        SendMouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton);
        return 1;
    case EVENT_RIGHT_CLICK:
        SendMouse(w, QEvent::MouseButtonPress, Qt::RightButton);
        SendMouse(w, QEvent::MouseButtonRelease, Qt::RightButton);
        return 1;
    case EVENT_COMMIT:
        return UiTest_Commit(panel, ctrl);
    default:
        DispatchCtrl(ci, event, 0, 0);
        return 1;
    }
}

int UiTest_PanelEvent(int panel, int event) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return 0;
    }
    if (event == EVENT_CLOSE) {
        QCloseEvent ev;
        QApplication::sendEvent(p->w, &ev);
        return 1;
    }
    if (event == EVENT_RIGHT_CLICK) {
        SendMouse(p->w, QEvent::MouseButtonPress, Qt::RightButton);
        SendMouse(p->w, QEvent::MouseButtonRelease, Qt::RightButton);
        return 1;
    }
    DispatchPanel(panel, event, 0, 0);
    return 1;
}

void UiTest_Reset() {
    DiscardAllPanels();
    ForgetResources();
    UiTest_ClearPopups();
}

int UiTest_SavePanelImage(int panel, const char* pngPath) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr || pngPath == nullptr) {
        return UIE_BAD_HANDLE;
    }
    p->w->ensurePolished();
    ShowDeferredValues(true); // a hidden panel's displays too
    ReplotAll(p->w);
    QPixmap pm = p->w->grab();
    return pm.save(QString::fromUtf8(pngPath), "PNG") ? 0 : UIE_BAD_FILE;
}
