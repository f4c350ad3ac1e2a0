// SPDX-License-Identifier: GPL-3.0-or-later
// Control attributes (each one readable back), created controls and pictures.
#include "ui/ui_internal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <qcustomplot.h>

#include <cstring>

static const char* kDialogFontName = "NIDialogMetaFont"; // the program's name for the dialog font

int SetChartAttribute(int ci, int attr, int value);  // ui_charts.cpp
int GetChartAttribute(int ci, int attr, int* value); // ui_charts.cpp
int SetChartGain(int ci, double gain);               // ui_charts.cpp
int SetChartXName(int ci, const char* name);         // ui_charts.cpp
void SetTablePrecision(int ci, int decimals);        // ui_table.cpp

static int CtrlOf(int panel, int ctrl) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    return ci;
}

// The colours that turn grey while a control shows old values.
constexpr int kStaleRoleCount = 5;
constexpr QPalette::ColorRole kStaleRoles[kStaleRoleCount] = {QPalette::Text, QPalette::WindowText,
                                                              QPalette::ButtonText, QPalette::Highlight,
                                                              QPalette::HighlightedText};

// Colours and fonts set by the program, applied through the palette.
void ApplyTextStyle(int ci) {
    CtrlRec& c = gCtrl[ci];
    QWidget* w = c.w;
    QPalette pal = w->palette();
    if (!c.stale && c.staleSaved) { // the colours from before the grey
        for (int i = 0; i < kStaleRoleCount; ++i)
            pal.setColor(kStaleRoles[i], QColor::fromRgba(c.plainRoles[i]));
        c.staleSaved = 0;
    }
    if (c.cmdColor != kUnset) {
        pal.setColor(QPalette::Button, ToQColor(c.cmdColor));
    }
    if (c.textColor != kUnset) {
        pal.setColor(QPalette::WindowText, ToQColor(c.textColor));
        pal.setColor(QPalette::Text, ToQColor(c.textColor));
        pal.setColor(QPalette::ButtonText, ToQColor(c.textColor));
    }
    bool fills = c.kind == KIND_TEXT_MSG || c.kind == KIND_DECORATION || c.kind == KIND_PICTURE;
    if (c.textBgColor != kUnset) {
        if (c.textBgColor == VAL_TRANSPARENT) {
            if (fills || (c.kind == KIND_NUMERIC && c.indicator)) {
                w->setAutoFillBackground(false); // what lies behind shows through
            }
            pal.setColor(QPalette::Base, Qt::transparent);
        } else {
            pal.setColor(QPalette::Base, ToQColor(c.textBgColor));
            if (c.kind == KIND_RING) {
                pal.setColor(QPalette::Button, ToQColor(c.textBgColor)); // a ring paints its face as a button
            }
            if (fills) {
                pal.setColor(QPalette::Window, ToQColor(c.textBgColor));
                w->setAutoFillBackground(true);
            }
        }
    }
    if (c.frameColor != kUnset && c.kind == KIND_DECORATION) {
        pal.setColor(QPalette::Window, ToQColor(c.frameColor));
        w->setAutoFillBackground(true);
    }
    if (c.stale) {
        if (!c.staleSaved) {
            for (int i = 0; i < kStaleRoleCount; ++i)
                c.plainRoles[i] = pal.color(kStaleRoles[i]).rgba();
            c.staleSaved = 1;
        }
        for (QPalette::ColorRole role : kStaleRoles)
            pal.setColor(role, ToQColor(kStaleColor));
    }
    w->setPalette(pal);
    if (c.font[0] != '\0' || c.pointSize != kUnset) {
        QFont f = w->font();
        if (std::strcmp(c.font, kDialogFontName) == 0) {
            f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        } else if (c.font[0] != '\0') {
            f.setFamily(QString::fromUtf8(c.font));
        }
        if (c.pointSize != kUnset) {
            f.setPointSize(c.pointSize);
        }
        w->setFont(f);
    }
    if (c.id >= kCreatedCtrlIdBase) {
        w->adjustSize();
    }
}

// The caption and value display beside a control are shown, hidden and dimmed with it.
template <typename F> static void ForEachCompanion(const CtrlRec& c, F apply) {
    for (QWidget* l : {c.caption, c.valueLabel})
        if (l != nullptr) apply(l);
}

static void SetLabelText(int ci, const char* text) {
    CtrlRec& c = gCtrl[ci];
    CopyText(c.label, sizeof c.label, text);
    QString t = QString::fromUtf8(text);
    if (auto* b = qobject_cast<QAbstractButton*>(c.w)) {
        b->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(c.w)) {
        g->setTitle(t);
    } else if (auto* lbl = qobject_cast<QLabel*>(c.caption)) {
        lbl->setText(t); // the caption that the panel file puts beside the control
    }
}

static void SetIndicator(int ci, int indicator) {
    CtrlRec& c = gCtrl[ci];
    c.indicator = indicator;
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(c.w)) {
        sb->setReadOnly(indicator != 0);
    } else if (auto* le = qobject_cast<QLineEdit*>(c.w)) {
        le->setReadOnly(indicator != 0);
    } else if (auto* tb = qobject_cast<QPlainTextEdit*>(c.w)) {
        tb->setReadOnly(indicator != 0);
    } else if (auto* t = qobject_cast<QTableWidget*>(c.w)) {
        t->setEditTriggers(indicator ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed);
    }
    SetDisplayPainting(ci, indicator != 0); // a display draws its number, a field its spin box
}

int SetCtrlAttribute(int panel, int ctrl, int attr, int value) {
    int ci = CtrlOf(panel, ctrl);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    QWidget* w = c.w;
    PaceChange(w);
    switch (attr) {
    case ATTR_DIMMED:
        w->setEnabled(value == 0);
        ForEachCompanion(c, [value](QWidget* l) { l->setEnabled(value == 0); });
        return 0;
    case ATTR_VISIBLE:
        w->setVisible(value != 0);
        ForEachCompanion(c, [value](QWidget* l) { l->setVisible(value != 0); });
        return 0;
    case ATTR_CMD_BUTTON_COLOR:
        if (c.cmdColor != value) {
            c.cmdColor = value;
            ApplyTextStyle(ci);
        }
        return 0;
    case ATTR_STALE:
        if (c.stale != (value != 0 ? 1 : 0)) { // set at every frame: only a change repaints
            c.stale = value != 0 ? 1 : 0;
            if (c.kind == KIND_STRIP_CHART)
                ApplyChartStale(ci);
            else if (c.kind == KIND_LED)
                ShowLed(ci);
            else
                ApplyTextStyle(ci);
        }
        return 0;
    case ATTR_TEXT_BGCOLOR:
        if (c.textBgColor != value) { // set on every frame by the live displays
            c.textBgColor = value;
            ApplyTextStyle(ci);
        }
        return 0;
    case ATTR_TEXT_COLOR:
        if (c.textColor != value) {
            c.textColor = value;
            ApplyTextStyle(ci);
        }
        return 0;
    case ATTR_TEXT_POINT_SIZE:
        if (value <= 0) {
            return UIE_BAD_INDEX;
        }
        c.pointSize = value;
        ApplyTextStyle(ci);
        return 0;
    case ATTR_FRAME_COLOR:
        c.frameColor = value;
        ApplyTextStyle(ci);
        return 0;
    case ATTR_CTRL_MODE:
        SetIndicator(ci, value == VAL_INDICATOR ? 1 : 0);
        return 0;
    case ATTR_LEFT:
        MoveControlWidget(w, true, value);
        return 0;
    case ATTR_TOP:
        MoveControlWidget(w, false, value);
        return 0;
    case ATTR_WIDTH:
        w->resize(value, w->height());
        return 0;
    case ATTR_HEIGHT:
        w->resize(w->width(), value);
        return 0;
    case ATTR_PRECISION:
        if (value < 0 || value > 15) {
            return UIE_BAD_INDEX;
        }
        if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
            QSignalBlocker block(d);
            d->setDecimals(value);
            ShowNumeric(ci);
            return 0;
        }
        if (c.kind == KIND_TABLE) {
            SetTablePrecision(ci, value);
            return 0;
        }
        return UIE_WRONG_KIND;
    case ATTR_CTRL_VAL:
        return WriteCtrlDouble(ci, value);
    case ATTR_POINTS_PER_SCREEN:
    case ATTR_NUM_TRACES:
        return SetChartAttribute(ci, attr, value);
    default:
        return SetCtrlAttribute(panel, ctrl, attr, static_cast<double>(value));
    }
}

int SetCtrlAttribute(int panel, int ctrl, int attr, double value) {
    int ci = CtrlOf(panel, ctrl);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    if (attr == ATTR_MIN_VALUE || attr == ATTR_MAX_VALUE) {
        QSignalBlocker block(c.w);
        if (auto* d = qobject_cast<QDoubleSpinBox*>(c.w)) {
            attr == ATTR_MIN_VALUE ? d->setMinimum(value) : d->setMaximum(value);
        } else if (auto* s = qobject_cast<QSpinBox*>(c.w)) {
            attr == ATTR_MIN_VALUE ? s->setMinimum(static_cast<int>(value))
                                   : s->setMaximum(static_cast<int>(value));
        } else if (auto* sl = qobject_cast<QSlider*>(c.w)) {
            attr == ATTR_MIN_VALUE ? sl->setMinimum(static_cast<int>(value))
                                   : sl->setMaximum(static_cast<int>(value));
            c.value = sl->value();
            UpdateSlideLabel(ci);
            ShowRangeTooltip(ci);
            return 0;
        } else {
            return UIE_WRONG_KIND;
        }
        ShowNumeric(ci);
        ShowRangeTooltip(ci);
        return 0;
    }
    if (attr == ATTR_CTRL_VAL) {
        return WriteCtrlDouble(ci, value);
    }
    if (attr == ATTR_XAXIS_GAIN) {
        return SetChartGain(ci, value);
    }
    return UIE_WRONG_KIND;
}

int SetCtrlAttribute(int panel, int ctrl, int attr, const char* value) {
    int ci = CtrlOf(panel, ctrl);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    const char* v = value != nullptr ? value : "";
    switch (attr) {
    case ATTR_TEXT_FONT:
        CopyText(c.font, sizeof c.font, v);
        ApplyTextStyle(ci);
        return 0;
    case ATTR_LABEL_TEXT:
        SetLabelText(ci, v);
        return 0;
    case ATTR_XNAME:
        return SetChartXName(ci, v);
    default:
        return UIE_WRONG_KIND;
    }
}

static int ColorOr(int set, QColor fallback) {
    return set != kUnset ? set : FromQColor(fallback);
}

int GetCtrlAttribute(int panel, int ctrl, int attr, int* value) {
    int ci = CtrlOf(panel, ctrl);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    QWidget* w = c.w;
    switch (attr) {
    case ATTR_DIMMED:
        *value = w->testAttribute(Qt::WA_ForceDisabled) ? 1 : 0;
        return 0;
    case ATTR_VISIBLE:
        *value = w->isHidden() ? 0 : 1;
        return 0;
    case ATTR_CMD_BUTTON_COLOR:
        *value = ColorOr(c.cmdColor, w->palette().color(QPalette::Button));
        return 0;
    case ATTR_STALE:
        *value = c.stale;
        return 0;
    case ATTR_TEXT_BGCOLOR:
        *value = ColorOr(c.textBgColor, w->palette().color(QPalette::Base));
        return 0;
    case ATTR_TEXT_COLOR:
        *value = ColorOr(c.textColor, w->palette().color(QPalette::WindowText));
        return 0;
    case ATTR_TEXT_POINT_SIZE:
        *value = c.pointSize != kUnset ? c.pointSize : w->font().pointSize();
        return 0;
    case ATTR_FRAME_COLOR:
        *value = ColorOr(c.frameColor, w->palette().color(QPalette::Window));
        return 0;
    case ATTR_CTRL_MODE:
        *value = c.indicator ? VAL_INDICATOR : VAL_HOT;
        return 0;
    case ATTR_LEFT:
        *value = w->x();
        return 0;
    case ATTR_TOP:
        *value = w->y();
        return 0;
    case ATTR_WIDTH:
        *value = w->width();
        return 0;
    case ATTR_HEIGHT:
        *value = w->height();
        return 0;
    case ATTR_PRECISION:
        if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
            *value = d->decimals();
            return 0;
        }
        if (c.kind == KIND_TABLE) {
            return GetTableCellAttribute(panel, ctrl, MakePoint(1, 1), attr, value);
        }
        if (c.kind == KIND_NUMERIC) {
            *value = 0;
            return 0;
        }
        return UIE_WRONG_KIND;
    case ATTR_CTRL_VAL:
        return GetCtrlVal(panel, ctrl, value);
    case ATTR_POINTS_PER_SCREEN:
    case ATTR_NUM_TRACES:
        return GetChartAttribute(ci, attr, value);
    default:
        return UIE_WRONG_KIND;
    }
}

int GetCtrlAttribute(int panel, int ctrl, int attr, char* value, size_t size) {
    int ci = CtrlOf(panel, ctrl);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    switch (attr) {
    case ATTR_TEXT_FONT:
        CopyText(value, size, c.font[0] != '\0' ? c.font : c.w->font().family().toUtf8().constData());
        return 0;
    case ATTR_LABEL_TEXT:
        CopyText(value, size, c.label);
        return 0;
    default:
        return UIE_WRONG_KIND;
    }
}

// ---------------------------------------------------------------------------
int NewCtrl(int panel, int style, const char* label, int top, int left) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    if (style != CTRL_TEXT_MSG) {
        return UIE_WRONG_KIND;
    }
    // on a panel with a child area the control lies in it, and scrolls with what it is drawn on
    auto* lbl = new QLabel(ChildPanelParent(p->w));
    lbl->setText(QString::fromUtf8(label != nullptr ? label : ""));
    lbl->move(left, top);
    lbl->adjustSize();
    lbl->show();
    int id = p->nextCreatedId++;
    int ci = AddCtrl(panel, id, lbl, nullptr, 0, KIND_TEXT_MSG);
    if (ci < 0) {
        delete lbl;
        return UIE_BAD_INDEX;
    }
    CopyText(gCtrl[ci].label, sizeof gCtrl[ci].label, label);
    AttachCtrlEvents(ci);
    return id;
}

int DisplayImageFile(int panel, int ctrl, const char* path) {
    int ci = CtrlOf(panel, ctrl);
    if (ci < 0) {
        return ci;
    }
    auto* lbl = qobject_cast<QLabel*>(gCtrl[ci].w);
    if (lbl == nullptr) {
        return UIE_WRONG_KIND;
    }
    QPixmap pm;
    if (path == nullptr || !pm.load(QString::fromUtf8(path))) {
        lbl->setPixmap(QPixmap()); // an empty picture; the control stays where and as it is
        lbl->clear();
        return UIE_FILE_NOT_FOUND;
    }
    // A picture larger than its control is scaled down into it, its proportions kept.
    if (lbl->width() < pm.width() || lbl->height() < pm.height()) {
        pm = pm.scaled(lbl->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    lbl->setPixmap(pm);
    return 0;
}
