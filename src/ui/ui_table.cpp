// SPDX-License-Identifier: GPL-3.0-or-later
// Tables: every cell holds an exact double; its decimals only format the text.
#include "ui/ui_internal.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

constexpr int kExactRole = Qt::UserRole;        // the cell's double
constexpr int kDecimalsRole = Qt::UserRole + 1; // decimals shown
constexpr int kDimmedRole = Qt::UserRole + 2;
constexpr int kBeforeEditRole = Qt::UserRole + 3; // the double before the operator's last edit
constexpr int kDefaultDecimals = 2;               // when the panel file gives the table no `decimals`

static void ShowCell(QTableWidgetItem* it) {
    int dec = it->data(kDecimalsRole).toInt();
    it->setData(Qt::DisplayRole, QString::number(DisplayValue(it->data(kExactRole).toDouble()), 'f', dec));
}

void InitTable(int ci) {
    auto* t = static_cast<QTableWidget*>(gCtrl[ci].w);
    QVariant dp = t->property("decimals");
    int dec = dp.isValid() ? dp.toInt() : kDefaultDecimals;
    QSignalBlocker block(t);
    for (int r = 0; r < t->rowCount(); r++) {
        for (int col = 0; col < t->columnCount(); col++) {
            QTableWidgetItem* it = t->item(r, col);
            if (it == nullptr) {
                it = new QTableWidgetItem();
                t->setItem(r, col, it);
            }
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            it->setData(kExactRole, it->text().trimmed().toDouble());
            it->setData(kDecimalsRole, dec);
            ShowCell(it);
        }
    }
}

// After the operator typed into a cell: keep what was typed, or undo a non-number.
static int TableOf(int panel, int ctrl, QTableWidget** t);
static QTableWidgetItem* CellOf(QTableWidget* t, Point cell);

void ParseCellEdit(int ci, QTableWidgetItem* item) {
    auto* t = static_cast<QTableWidget*>(gCtrl[ci].w);
    QSignalBlocker block(t);
    bool ok = false;
    double v = item->data(Qt::DisplayRole).toString().trimmed().toDouble(&ok);
    if (ok) {
        item->setData(kBeforeEditRole, item->data(kExactRole));
        item->setData(kExactRole, v);
    }
    ShowCell(item);
}

int RevertTableCell(int panel, int ctrl, Point cell) {
    QTableWidget* t = nullptr;
    int ci = TableOf(panel, ctrl, &t);
    if (ci < 0) {
        return ci;
    }
    QTableWidgetItem* it = CellOf(t, cell);
    if (it == nullptr) {
        return UIE_BAD_INDEX;
    }
    QVariant before = it->data(kBeforeEditRole);
    if (!before.isValid()) {
        return 0;
    }
    QSignalBlocker block(t);
    it->setData(kExactRole, before);
    ShowCell(it);
    return 0;
}

void SetTablePrecision(int ci, int decimals) {
    auto* t = static_cast<QTableWidget*>(gCtrl[ci].w);
    QSignalBlocker block(t);
    for (int r = 0; r < t->rowCount(); r++) {
        for (int col = 0; col < t->columnCount(); col++) {
            QTableWidgetItem* it = t->item(r, col);
            if (it != nullptr) {
                it->setData(kDecimalsRole, decimals);
                ShowCell(it);
            }
        }
    }
}

static int TableOf(int panel, int ctrl, QTableWidget** t) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    if (gCtrl[ci].kind != KIND_TABLE) {
        return UIE_WRONG_KIND;
    }
    *t = static_cast<QTableWidget*>(gCtrl[ci].w);
    return ci;
}

static QTableWidgetItem* CellOf(QTableWidget* t, Point cell) {
    if (cell.y < 1 || cell.y > t->rowCount() || cell.x < 1 || cell.x > t->columnCount()) {
        return nullptr;
    }
    return t->item(cell.y - 1, cell.x - 1);
}

int SetTableCellVal(int panel, int ctrl, Point cell, double value) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    QTableWidgetItem* it = CellOf(t, cell);
    if (it == nullptr) {
        return UIE_BAD_INDEX;
    }
    QSignalBlocker block(t);
    it->setData(kExactRole, value);
    ShowCell(it);
    return 0;
}

int GetTableCellVal(int panel, int ctrl, Point cell, double* value) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    QTableWidgetItem* it = CellOf(t, cell);
    if (it == nullptr) {
        return UIE_BAD_INDEX;
    }
    *value = it->data(kExactRole).toDouble();
    return 0;
}

static int SetCellAttr(QTableWidget* t, QTableWidgetItem* it, int attr, int value) {
    QSignalBlocker block(t);
    switch (attr) {
    case ATTR_PRECISION:
        if (value < 0 || value > 15) {
            return UIE_BAD_INDEX;
        }
        it->setData(kDecimalsRole, value);
        ShowCell(it);
        return 0;
    // VAL_TRANSPARENT gives the cell back the table's own colours (its alternating rows)
    case ATTR_TEXT_BGCOLOR:
        it->setBackground(value == VAL_TRANSPARENT ? QBrush() : QBrush(ToQColor(value)));
        return 0;
    case ATTR_TEXT_COLOR:
        it->setForeground(value == VAL_TRANSPARENT ? QBrush() : QBrush(ToQColor(value)));
        return 0;
    case ATTR_DIMMED:
    case ATTR_CTRL_MODE: {
        bool locked = attr == ATTR_DIMMED ? value != 0 : value == VAL_INDICATOR;
        Qt::ItemFlags f = it->flags();
        it->setFlags(locked ? f & ~Qt::ItemIsEditable : f | Qt::ItemIsEditable);
        if (attr == ATTR_DIMMED) {
            it->setData(kDimmedRole, value != 0);
            it->setFlags(value != 0 ? it->flags() & ~Qt::ItemIsEnabled : it->flags() | Qt::ItemIsEnabled);
        }
        return 0;
    }
    default:
        return UIE_WRONG_KIND;
    }
}

int SetTableCellAttribute(int panel, int ctrl, Point cell, int attr, int value) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    QTableWidgetItem* it = CellOf(t, cell);
    return it == nullptr ? UIE_BAD_INDEX : SetCellAttr(t, it, attr, value);
}

int SetTableCellRangeAttribute(int panel, int ctrl, Rect range, int attr, int value) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    int rows = range.height == VAL_TO_EDGE ? t->rowCount() - range.top + 1 : range.height;
    int cols = range.width == VAL_TO_EDGE ? t->columnCount() - range.left + 1 : range.width;
    for (int r = range.top; r < range.top + rows; r++) {
        for (int col = range.left; col < range.left + cols; col++) {
            QTableWidgetItem* it = CellOf(t, MakePoint(col, r));
            if (it == nullptr) {
                return UIE_BAD_INDEX;
            }
            rc = SetCellAttr(t, it, attr, value);
            if (rc < 0) {
                return rc;
            }
        }
    }
    return 0;
}

int GetTableCellAttribute(int panel, int ctrl, Point cell, int attr, int* value) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    QTableWidgetItem* it = CellOf(t, cell);
    if (it == nullptr) {
        return UIE_BAD_INDEX;
    }
    switch (attr) {
    case ATTR_PRECISION:
        *value = it->data(kDecimalsRole).toInt();
        return 0;
    case ATTR_TEXT_BGCOLOR:
        *value = FromQColor(it->background().style() == Qt::NoBrush ? t->palette().color(QPalette::Base)
                                                                    : it->background().color());
        return 0;
    case ATTR_TEXT_COLOR:
        *value = FromQColor(it->foreground().style() == Qt::NoBrush ? t->palette().color(QPalette::Text)
                                                                    : it->foreground().color());
        return 0;
    case ATTR_DIMMED:
        *value = it->data(kDimmedRole).toBool() ? 1 : 0;
        return 0;
    case ATTR_CTRL_MODE:
        *value = (it->flags() & Qt::ItemIsEditable) ? VAL_HOT : VAL_INDICATOR;
        return 0;
    case ATTR_CTRL_VAL:
        *value = static_cast<int>(it->data(kExactRole).toDouble());
        return 0;
    default:
        return UIE_WRONG_KIND;
    }
}

// The table of a control, with a row (Qt::Vertical) or column number that is one of its own.
static int TableLine(int panel, int ctrl, Qt::Orientation o, int index, QTableWidget** t) {
    int rc = TableOf(panel, ctrl, t);
    if (rc < 0) {
        return rc;
    }
    const int count = o == Qt::Vertical ? (*t)->rowCount() : (*t)->columnCount();
    return index < 1 || index > count ? UIE_BAD_INDEX : 0;
}

static QTableWidgetItem* HeaderItem(QTableWidget* t, Qt::Orientation o, int index) {
    QTableWidgetItem* h = o == Qt::Vertical ? t->verticalHeaderItem(index) : t->horizontalHeaderItem(index);
    if (h == nullptr) {
        h = new QTableWidgetItem(QString::number(index + 1));
        o == Qt::Vertical ? t->setVerticalHeaderItem(index, h) : t->setHorizontalHeaderItem(index, h);
    }
    return h;
}

int SetTableRowAttribute(int panel, int ctrl, int row, int attr, int value) {
    QTableWidget* t = nullptr;
    if (int rc = TableLine(panel, ctrl, Qt::Vertical, row, &t); rc < 0) {
        return rc;
    }
    if (attr == ATTR_LABEL_COLOR) {
        HeaderItem(t, Qt::Vertical, row - 1)->setForeground(ToQColor(value));
        return 0;
    }
    return SetTableCellRangeAttribute(panel, ctrl, MakeRect(row, 1, 1, VAL_TO_EDGE), attr, value);
}

int GetTableRowAttribute(int panel, int ctrl, int row, int attr, int* value) {
    QTableWidget* t = nullptr;
    if (int rc = TableLine(panel, ctrl, Qt::Vertical, row, &t); rc < 0) {
        return rc;
    }
    if (attr == ATTR_LABEL_COLOR) {
        QTableWidgetItem* h = t->verticalHeaderItem(row - 1);
        QBrush b = h != nullptr ? h->foreground() : QBrush();
        *value = FromQColor(b.style() == Qt::NoBrush ? t->palette().color(QPalette::ButtonText) : b.color());
        return 0;
    }
    return GetTableCellAttribute(panel, ctrl, MakePoint(1, row), attr, value);
}

int SetTableColumnAttribute(int panel, int ctrl, int column, int attr, int value) {
    QTableWidget* t = nullptr;
    if (int rc = TableLine(panel, ctrl, Qt::Horizontal, column, &t); rc < 0) {
        return rc;
    }
    if (attr == ATTR_LABEL_COLOR) {
        HeaderItem(t, Qt::Horizontal, column - 1)->setForeground(ToQColor(value));
        return 0;
    }
    return SetTableCellRangeAttribute(panel, ctrl, MakeRect(1, column, VAL_TO_EDGE, 1), attr, value);
}

int SetTableColumnAttribute(int panel, int ctrl, int column, int attr, const char* value) {
    QTableWidget* t = nullptr;
    if (int rc = TableLine(panel, ctrl, Qt::Horizontal, column, &t); rc < 0) {
        return rc;
    }
    if (attr != ATTR_LABEL_TEXT) {
        return UIE_WRONG_KIND;
    }
    HeaderItem(t, Qt::Horizontal, column - 1)->setText(QString::fromUtf8(value != nullptr ? value : ""));
    return 0;
}

int GetTableColumnAttribute(int panel, int ctrl, int column, int attr, char* value, size_t size) {
    QTableWidget* t = nullptr;
    if (int rc = TableLine(panel, ctrl, Qt::Horizontal, column, &t); rc < 0) {
        return rc;
    }
    if (attr != ATTR_LABEL_TEXT) {
        return UIE_WRONG_KIND;
    }
    QTableWidgetItem* h = t->horizontalHeaderItem(column - 1);
    CopyText(value, size, (h != nullptr ? h->text() : QString::number(column)).toUtf8().constData());
    return 0;
}

int GetActiveTableCell(int panel, int ctrl, Point* cell) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    cell->x = t->currentColumn() + 1;
    cell->y = t->currentRow() + 1;
    return 0;
}

int SetActiveTableCell(int panel, int ctrl, Point cell) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    if (CellOf(t, cell) == nullptr) {
        return UIE_BAD_INDEX;
    }
    QSignalBlocker block(t);
    t->setCurrentCell(cell.y - 1, cell.x - 1);
    return 0;
}

int SetTableSelection(int panel, int ctrl, Rect range) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    QSignalBlocker block(t);
    t->clearSelection();
    if (range.height == 0 || range.width == 0) {
        return 0;
    }
    int rows = range.height == VAL_TO_EDGE ? t->rowCount() - range.top + 1 : range.height;
    int cols = range.width == VAL_TO_EDGE ? t->columnCount() - range.left + 1 : range.width;
    QTableWidgetSelectionRange sel(range.top - 1, range.left - 1, range.top + rows - 2,
                                   range.left + cols - 2);
    t->setRangeSelected(sel, true);
    return 0;
}

int GetTableSelection(int panel, int ctrl, Rect* range) {
    QTableWidget* t = nullptr;
    int rc = TableOf(panel, ctrl, &t);
    if (rc < 0) {
        return rc;
    }
    QList<QTableWidgetSelectionRange> sel = t->selectedRanges();
    if (sel.isEmpty()) {
        *range = MakeRect(0, 0, 0, 0);
        return 0;
    }
    const QTableWidgetSelectionRange& s = sel.first();
    *range = MakeRect(s.topRow() + 1, s.leftColumn() + 1, s.rowCount(), s.columnCount());
    return 0;
}
