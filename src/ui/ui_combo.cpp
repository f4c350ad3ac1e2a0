// SPDX-License-Identifier: GPL-3.0-or-later
// A history drop-down over a string control: the text field stays the control
// (its value, callback and events are unchanged); an arrow inside its right end
// opens the list of items, and picking one sets the text and commits it.
#include "ui/ui_internal.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>

// Manages the drop-down kept in a string control's gCtrl record: a QMenu holds the items and a
// trailing QAction shows it. The public calls first pass through ComboOf, which yields a gCtrl
// index or an error code; callers test for below zero, so the scheme relies on those codes being
// negative. A non-null comboMenu marks a control as having a list, and item positions are simply
// positions in the menu's action list. A pick travels from the menu's triggered signal to
// ComboPick and on to DispatchCtrl.
static int ComboOf(int panel, int ctrl, int needCombo) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    if (gCtrl[ci].kind != KIND_STRING) {
        return UIE_WRONG_KIND;
    }
    if (needCombo && gCtrl[ci].comboMenu == nullptr) {
        return UIE_WRONG_KIND;
    }
    return ci;
}

// Picking an item is an operator change: value changed, then commit.
void ComboPick(int ci, int index) {
    CtrlRec& c = gCtrl[ci];
    QList<QAction*> items = c.comboMenu->actions();
    if (index < 0 || index >= items.size()) {
        return;
    }
    {
        // Signals are blocked so that setText raises no change of its own; the two dispatches
        // below are the only report of the pick.
        QSignalBlocker block(c.w);
        static_cast<QLineEdit*>(c.w)->setText(items.at(index)->text());
    }
    c.dirty = 0;
    DispatchCtrl(ci, EVENT_VAL_CHANGED, 0, 0);
    DispatchCtrl(ci, EVENT_COMMIT, 0, 0);
}

int Combo_NewComboBox(int panel, int ctrl) {
    int ci = ComboOf(panel, ctrl, 0);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    // A repeated call succeeds and keeps the existing items.
    if (c.comboMenu != nullptr) {
        return 0;
    }
    auto* le = static_cast<QLineEdit*>(c.w);
    c.comboMenu = new QMenu(le);
    c.comboAction =
        le->addAction(le->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    QMenu* menu = c.comboMenu;
    // The lambdas hold the raw menu pointer, which works because ClearComboOf deletes the action
    // and the menu together. popup returns at once, so the choice arrives later through the menu's
    // own signal.
    QObject::connect(c.comboAction, &QAction::triggered, le, [ci, le, menu]() {
        if (!le->isEnabled() || menu->isEmpty()) {
            return;
        }
        menu->setMinimumWidth(le->width());
        menu->popup(le->mapToGlobal(QPoint(0, le->height())));
    });
    QObject::connect(menu, &QMenu::triggered, le,
                     [ci, menu](QAction* a) { ComboPick(ci, static_cast<int>(menu->actions().indexOf(a))); });
    return 0;
}

void ClearComboOf(int ci) {
    CtrlRec& c = gCtrl[ci];
    if (c.comboMenu == nullptr) {
        return;
    }
    auto* le = static_cast<QLineEdit*>(c.w);
    le->removeAction(c.comboAction);
    delete c.comboAction;
    // The items are children of the menu and go with it.
    delete c.comboMenu;
    c.comboAction = nullptr;
    c.comboMenu = nullptr;
    // Clearing drops the whole style sheet, so it happens only if a frame colour was set.
    if (c.comboFrameColor != kUnset) {
        le->setStyleSheet(QString());
    }
    c.comboFrameColor = kUnset;
}

int Combo_DiscardComboBox(int panel, int ctrl) {
    int ci = ComboOf(panel, ctrl, 1);
    if (ci < 0) {
        return ci;
    }
    ClearComboOf(ci);
    return 0;
}

int Combo_InsertComboItem(int panel, int ctrl, int index, const char* text) {
    int ci = ComboOf(panel, ctrl, 1);
    if (ci < 0) {
        return ci;
    }
    QMenu* m = gCtrl[ci].comboMenu;
    QList<QAction*> items = m->actions();
    // Both -1 and the item count append: with three items, -1 to 3 is accepted, and 1 inserts
    // before the present second item.
    if (index < -1 || index > items.size()) {
        return UIE_BAD_INDEX;
    }
    auto* a = new QAction(QString::fromUtf8(text != nullptr ? text : ""), m);
    if (index < 0 || index == items.size()) {
        m->addAction(a);
    } else {
        m->insertAction(items.at(index), a);
    }
    return 0;
}

int Combo_DeleteComboItem(int panel, int ctrl, int index, int count) {
    int ci = ComboOf(panel, ctrl, 1);
    if (ci < 0) {
        return ci;
    }
    QMenu* m = gCtrl[ci].comboMenu;
    QList<QAction*> items = m->actions();
    if (index < 0 || index >= items.size()) {
        return UIE_BAD_INDEX;
    }
    // A negative or too large count means up to the last item. With five items, index 1 and count
    // 2 give end 3, removing items 1 and 2.
    int end = (count < 0 || index + count > items.size()) ? static_cast<int>(items.size()) : index + count;
    // The list is a copy taken beforehand, so removals do not shift the positions still to visit.
    for (int i = index; i < end; i++) {
        m->removeAction(items.at(i));
        delete items.at(i);
    }
    return 0;
}

int Combo_GetIndexFromValue(int panel, int ctrl, int* index, const char* text) {
    int ci = ComboOf(panel, ctrl, 1);
    if (ci < 0) {
        return ci;
    }
    *index = -1;
    // The match is exact and case-sensitive, and the first duplicate wins. No match still returns
    // 0, with -1 in the index.
    QString t = QString::fromUtf8(text != nullptr ? text : "");
    QList<QAction*> items = gCtrl[ci].comboMenu->actions();
    for (int i = 0; i < items.size(); i++) {
        if (items.at(i)->text() == t) {
            *index = i;
            break;
        }
    }
    return 0;
}

int Combo_GetValueFromIndex(int panel, int ctrl, int index, char* text, size_t size) {
    int ci = ComboOf(panel, ctrl, 1);
    if (ci < 0) {
        return ci;
    }
    QList<QAction*> items = gCtrl[ci].comboMenu->actions();
    if (index < 0 || index >= items.size()) {
        // A bad index also hands back an empty text, whereas an error from ComboOf leaves the
        // buffer untouched.
        CopyText(text, size, "");
        return UIE_BAD_INDEX;
    }
    CopyText(text, size, items.at(index)->text().toUtf8().constData());
    return 0;
}

int Combo_GetComboAttribute(int panel, int ctrl, int attr, int* value) {
    int ci = ComboOf(panel, ctrl, 1);
    if (ci < 0) {
        return ci;
    }
    const CtrlRec& c = gCtrl[ci];
    switch (attr) {
    case ATTR_COMBO_NUM_ITEMS:
        *value = static_cast<int>(c.comboMenu->actions().size());
        return 0;
    // isHidden reflects the control's own hidden state, so a control on a panel not yet shown can
    // still report 1.
    case ATTR_COMBO_VISIBLE:
        *value = c.w->isHidden() ? 0 : 1;
        return 0;
    case ATTR_COMBO_FRAME_COLOR:
        *value = c.comboFrameColor;
        return 0;
    default:
        return UIE_WRONG_KIND;
    }
}

int Combo_SetComboAttribute(int panel, int ctrl, int attr, int value) {
    int ci = ComboOf(panel, ctrl, 1);
    if (ci < 0) {
        return ci;
    }
    CtrlRec& c = gCtrl[ci];
    switch (attr) {
    case ATTR_COMBO_VISIBLE:
        // the text field and its drop-down arrow go together
        c.comboVisible = value != 0;
        c.w->setVisible(value != 0);
        return 0;
    case ATTR_COMBO_FRAME_COLOR:
        c.comboFrameColor = value;
        // Only the low 24 bits reach the style, padded to six hex digits: 255 becomes #0000ff. The
        // stored value stays unmasked.
        c.w->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #%1; }")
                               .arg(value & 0xFFFFFF, 6, 16, QLatin1Char('0')));
        return 0;
    default:
        return UIE_WRONG_KIND;
    }
}
