// SPDX-License-Identifier: GPL-3.0-or-later
// How panels use the room they get, and the help key.
//
// A widget of a panel may carry the property "grow": letters of "xywh" say
// which of its position and size follow the extra room of its parent ("wh": it
// grows with its parent, "x": it keeps its distance to the parent's right
// edge). The room is the parent's size beyond the size it was drawn with, and
// may be negative down to a floor, so a window smaller than its drawing
// shrinks its charts first. A panel's own "childArea" widget (the content of a
// scroll area) holds its child panels; it is never smaller than its drawing.
//
// F1 and the menu key ask the control that has the focus for its help, the
// same event a right click gives it.
#include "ui/ui_internal.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

namespace {
constexpr const char* kGrowProp = "grow";
constexpr const char* kDesignGeomProp = "_designGeom";
constexpr const char* kDesignSizeProp = "_designSize";
constexpr const char* kChildAreaProp = "childArea";
constexpr const char* kFittedProp = "_fittedToScreen";
constexpr const char* kStatusBarProp = "statusBar";
constexpr const char* kReadsTextProp = "readsText";
constexpr int kMinGrownSide = 40; // pixels: a shrinking widget keeps at least this much
// Room for a window manager's frame not yet known: its title bar and lower edge,
// and its border on each side.
constexpr int kFrameTopBottomPx = 34;
constexpr int kFrameSidePx = 3;

class GrowFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            ApplyGrowOf(static_cast<QWidget*>(watched));
        }
        return false;
    }
    static void ApplyGrowOf(QWidget* parent);
};

GrowFilter* Filter() {
    static GrowFilter* f = new GrowFilter(qApp);
    return f;
}

void GrowChild(QWidget* child, QSize room) {
    const QRect d = child->property(kDesignGeomProp).toRect();
    const QString how = child->property(kGrowProp).toString();
    QRect g = d;
    if (how.contains('x')) g.moveLeft(d.x() + room.width());
    if (how.contains('y')) g.moveTop(d.y() + room.height());
    if (how.contains('w')) g.setWidth(qMax(qMin(d.width(), kMinGrownSide), d.width() + room.width()));
    if (how.contains('h')) g.setHeight(qMax(qMin(d.height(), kMinGrownSide), d.height() + room.height()));
    if (g != child->geometry()) child->setGeometry(g);
}

void GrowFilter::ApplyGrowOf(QWidget* parent) {
    const QSize design = parent->property(kDesignSizeProp).toSize();
    const QSize room = parent->size() - design;
    for (QObject* o : parent->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child != nullptr && child->property(kDesignGeomProp).isValid()) {
            GrowChild(child, room);
        }
    }
}

void WatchParent(QWidget* parent) {
    if (parent == nullptr || parent->property(kDesignSizeProp).isValid()) return;
    parent->setProperty(kDesignSizeProp, parent->size());
    parent->installEventFilter(Filter());
}

// A read-only text for assistive technology: what the widget shows, whole.
class ShownText : public QAccessibleTextInterface {
  public:
    virtual QString Shown() const = 0;
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Shown().mid(start, end < 0 ? -1 : end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }
};

// A ring is named by its caption, as every control, and its text is its current
// choice. Qt's own interface of a combo box names it by its current item on
// Linux, so the caption is lost; this one keeps both, and tells of a new choice.
class RingAccessible : public QAccessibleWidget, public ShownText {
  public:
    explicit RingAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        QObject::connect(box, &QComboBox::currentTextChanged, box, [box](const QString& text) {
            QAccessibleTextUpdateEvent ev(box, 0, QString(), text);
            QAccessible::updateAccessibility(&ev);
        });
    }
    QString Shown() const override { return static_cast<QComboBox*>(widget())->currentText(); }
    QString text(QAccessible::Text t) const override {
        auto* box = static_cast<QComboBox*>(widget());
        if (t == QAccessible::Value) return box->currentText();
        if (t == QAccessible::Name && !box->accessibleName().isEmpty()) return box->accessibleName();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            static_cast<QComboBox*>(widget())->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

// The status line is a status bar whose name and text are what it shows, so a
// screen reader reads it and hears of each new line (a label tells of a new text).
class StatusBarAccessible : public QAccessibleWidget, public ShownText {
  public:
    explicit StatusBarAccessible(QLabel* line) : QAccessibleWidget(line, QAccessible::StatusBar) {}
    QString Shown() const override { return static_cast<QLabel*>(widget())->text(); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name || t == QAccessible::Value) return Shown();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
};

// A text display (the property "readsText") is named by its caption, as every
// control, and its text is what it shows: a screen reader reads "OPEN ALARMS: 2",
// not the caption alone, and hears when it changes.
class DisplayTextAccessible : public QAccessibleWidget, public ShownText {
  public:
    explicit DisplayTextAccessible(QLabel* line) : QAccessibleWidget(line, QAccessible::StaticText) {}
    QString Shown() const override { return static_cast<QLabel*>(widget())->text(); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Shown();
        if (t == QAccessible::Name && !widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
};

// The help key: F1, or the menu key that would open a context menu.
class HelpKeyFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_F1 && ke->key() != Qt::Key_Menu) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr || w != QApplication::focusWidget()) return false;
        const int ci = ControlOfWidget(w);
        if (ci < 0 || !gCtrl[ci].w->isEnabled()) return false;
        DispatchCtrl(ci, EVENT_RIGHT_CLICK, 0, 0);
        return true;
    }
};
} // namespace

// The control whose widget is w or holds it (the line edit inside a numeric), or -1.
int ControlOfWidget(QWidget* w) {
    for (; w != nullptr; w = w->parentWidget()) {
        for (int ci = 0; ci < kMaxCtrls; ci++) {
            if (gCtrl[ci].used && gCtrl[ci].w == w) return ci;
        }
        if (w->isWindow()) break;
    }
    return -1;
}

void InitPanelLayout(QWidget* panelWidget) {
    static HelpKeyFilter* helpKeys = new HelpKeyFilter(qApp);
    static bool helpKeysOn = false;
    if (!helpKeysOn) {
        qApp->installEventFilter(helpKeys);
        helpKeysOn = true;
    }
    const QList<QWidget*> all = panelWidget->findChildren<QWidget*>();
    for (QWidget* w : all) {
        auto* box = qobject_cast<QComboBox*>(w);
        if (box != nullptr && !box->accessibleName().isEmpty()) {
            QAccessible::registerAccessibleInterface(new RingAccessible(box)); // found before Qt's own
        }
        auto* line = qobject_cast<QLabel*>(w);
        if (line != nullptr && line->property(kStatusBarProp).toBool()) {
            QAccessible::registerAccessibleInterface(new StatusBarAccessible(line));
        }
        if (line != nullptr && line->property(kReadsTextProp).toBool()) {
            QAccessible::registerAccessibleInterface(new DisplayTextAccessible(line));
        }
        if (w->property(kChildAreaProp).toBool()) {
            w->setMinimumSize(w->size()); // scrolls rather than shrinks
            WatchParent(w);
        }
        if (!w->property(kGrowProp).isValid()) continue;
        w->setProperty(kDesignGeomProp, w->geometry());
        WatchParent(w->parentWidget());
    }
    if (panelWidget->property(kGrowProp).isValid()) {
        panelWidget->setProperty(kDesignGeomProp, panelWidget->geometry());
    }
}

// Where a child panel of this panel goes: its child area, or the panel itself.
QWidget* ChildPanelParent(QWidget* panelWidget) {
    const QList<QWidget*> all = panelWidget->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->property(kChildAreaProp).toBool()) return w;
    }
    return panelWidget;
}

// A control moved by the program (its left or its top): the place is one of its
// drawing, from which it still follows the room of its parent.
void MoveControlWidget(QWidget* w, bool horizontal, int value) {
    const QVariant design = w->property(kDesignGeomProp);
    QWidget* parent = w->parentWidget();
    if (!design.isValid() || parent == nullptr || !parent->property(kDesignSizeProp).isValid()) {
        w->move(horizontal ? value : w->x(), horizontal ? w->y() : value);
        return;
    }
    QRect d = design.toRect();
    if (horizontal)
        d.moveLeft(value);
    else
        d.moveTop(value);
    w->setProperty(kDesignGeomProp, d);
    GrowChild(w, parent->size() - parent->property(kDesignSizeProp).toSize());
}

// A child panel placed by the program: that place is its drawing, from which it grows.
void NoteChildPanelPlace(QWidget* panelWidget) {
    if (!panelWidget->property(kGrowProp).isValid() || panelWidget->parentWidget() == nullptr) return;
    // its drawn size, not the size it may have grown to already: a panel placed after its
    // parent grew, or placed twice, grows by the parent's room once
    const QVariant drawn = panelWidget->property(kDesignGeomProp);
    const QSize size = drawn.isValid() ? drawn.toRect().size() : panelWidget->size();
    panelWidget->setProperty(kDesignGeomProp, QRect(panelWidget->pos(), size));
    WatchParent(panelWidget->parentWidget());
    GrowFilter::ApplyGrowOf(panelWidget->parentWidget());
}

// A window that can grow takes the screen's free room when it is first shown,
// at its top left; one larger than the screen is made to fit it; the others
// are shown in the middle of the free room. So every window and its frame lie
// on the screen, clear of a desktop panel.
void FitWindowToScreen(QWidget* window) {
    if (window->property(kFittedProp).toBool()) return;
    window->setProperty(kFittedProp, true);
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect free = screen->availableGeometry();
    // The window manager's frame is not known before the first show; keep room for a title bar.
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (frame.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        frame = QSize(2 * kFrameSidePx, kFrameTopBottomPx);
    }
    const QSize room = free.size() - frame;
    const bool grows = window->property(kDesignSizeProp).isValid();
    const QSize size = grows ? room : window->size().boundedTo(room);
    if (size != window->size()) window->resize(size);
    const QSize spare = room - size; // a window's position is that of its frame
    window->move(free.topLeft() + QPoint(spare.width() / 2, spare.height() / 2));
}
