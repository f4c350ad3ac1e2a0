// SPDX-License-Identifier: GPL-3.0-or-later
// Panels: the resource file, building a panel from its .ui, binding callbacks
// and control constants, showing, placing and discarding panels.
#include "ui/ui_internal.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResource>
#include <QSlider>
#include <QTableWidget>
#include <QUiLoader>
#include <QWindow>
#include <qcustomplot.h>

#include <cstdlib>
#include <cstring>

constexpr int kMaxResources = 16;
constexpr const char* kUirOverrideEnv = "KORVEX_UIR"; // directory or file used for bare names

struct ResourceRec {
    char path[kTextSize]; // canonical path of the registered file
    char root[32];        // where its contents are mapped, e.g. "/uir1"
};
static ResourceRec gResource[kMaxResources];
static int gResourceCount = 0;

void DeferDelete(QWidget* w);

// A ring whose list of choices is made when it is first needed. Qt makes a
// combo box's popup list (a window with a list view, its model and scroll bars)
// at the box's first change of font, to give the list the same font; every ring
// of a panel file takes its own font while the panel is built, so every ring
// made its list at start although most lists never open. Here the font change
// reaches the list when the list opens, or when the box's size is asked for, and
// the box itself redraws in its new font at once. No Q_OBJECT: the ring is a
// QComboBox to the style, the accessibility and every cast.
class Ring : public QComboBox {
  public:
    using QComboBox::QComboBox;
    void showPopup() override {
        CatchUpFont();
        QComboBox::showPopup();
    }
    QSize sizeHint() const override {
        const_cast<Ring*>(this)->CatchUpFont();
        return QComboBox::sizeHint();
    }
    QSize minimumSizeHint() const override {
        const_cast<Ring*>(this)->CatchUpFont();
        return QComboBox::minimumSizeHint();
    }

  protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange && !isEditable()) {
            fontDue_ = true;
            QWidget::changeEvent(e); // the box redraws and lays out anew
            return;
        }
        QComboBox::changeEvent(e);
    }

  private:
    void CatchUpFont() {
        if (!fontDue_) return;
        fontDue_ = false;
        QEvent change(QEvent::FontChange);
        QComboBox::changeEvent(&change);
    }
    bool fontDue_ = false;
};

// QUiLoader knows only Qt's own classes; the chart widget has to be made here,
// and the rings, which make their lists late.
class PanelLoader : public QUiLoader {
  public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* w = nullptr;
        if (className == QLatin1String("QCustomPlot"))
            w = NewPlotWidget(parent);
        else if (className == QLatin1String("QComboBox"))
            w = new Ring(parent);
        else if (className == QLatin1String("QProgressBar"))
            w = NewBarWidget(parent);
        else
            return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }
};

// One loader for all panels. Qt Designer's widget plugins are of no use here
// (the only widget of our own, the chart, is made above), but a new loader
// loads every one it finds among the library paths, and with them their
// libraries: the loader is made while those paths are set aside.
static PanelLoader* SharedLoader() {
    static PanelLoader* loader = nullptr;
    if (loader == nullptr) {
        const QStringList paths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths(QStringList());
        loader = new PanelLoader;
        QCoreApplication::setLibraryPaths(paths);
    }
    return loader;
}

CtrlKind KindOfWidget(QWidget* w) {
    if (qobject_cast<QCustomPlot*>(w) != nullptr) {
        return w->property("chart").toString() == QLatin1String("graph") ? KIND_GRAPH : KIND_STRIP_CHART;
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        return b->isCheckable() ? KIND_TOGGLE_BUTTON : KIND_COMMAND_BUTTON;
    }
    if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
        return KIND_BINARY_SWITCH;
    }
    if (qobject_cast<QAbstractSpinBox*>(w) != nullptr) {
        return KIND_NUMERIC;
    }
    if (qobject_cast<QSlider*>(w) != nullptr) {
        return KIND_SLIDE;
    }
    if (qobject_cast<QProgressBar*>(w) != nullptr) {
        return KIND_BAR;
    }
    if (qobject_cast<QComboBox*>(w) != nullptr) {
        return KIND_RING;
    }
    if (qobject_cast<QLineEdit*>(w) != nullptr) {
        return KIND_STRING;
    }
    if (qobject_cast<QPlainTextEdit*>(w) != nullptr) {
        return KIND_TEXT_BOX;
    }
    if (qobject_cast<QTableWidget*>(w) != nullptr) {
        return KIND_TABLE;
    }
    if (qobject_cast<QLabel*>(w) != nullptr) {
        if (w->property("led").toBool()) {
            return KIND_LED;
        }
        if (w->property("picture").toBool()) {
            return KIND_PICTURE;
        }
        return KIND_TEXT_MSG;
    }
    return KIND_DECORATION;
}

// Finds the resource file: a path as given, or a bare name beside the program
// (or in the directory, or as the file, that KORVEX_UIR names).
static int ResolveUir(const char* uirFile, QString* out) {
    QString given = QString::fromUtf8(uirFile);
    bool bare = !given.contains(QLatin1Char('/')) && !given.contains(QLatin1Char('\\'));
    QString path = given;
    if (bare) {
        const char* over = std::getenv(kUirOverrideEnv);
        if (over != nullptr && over[0] != '\0') {
            QFileInfo oi(QString::fromUtf8(over));
            path = oi.isDir() ? QDir(oi.filePath()).filePath(given) : oi.filePath();
        } else {
            path = QDir(QCoreApplication::applicationDirPath()).filePath(given);
        }
    }
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        return UIE_FILE_NOT_FOUND;
    }
    *out = fi.canonicalFilePath();
    return 0;
}

static int RegisterUir(const QString& path, QString* root) {
    QByteArray p = path.toUtf8();
    for (int i = 0; i < gResourceCount; i++) {
        if (std::strcmp(gResource[i].path, p.constData()) == 0) {
            *root = QString::fromLatin1(gResource[i].root);
            return 0;
        }
    }
    if (gResourceCount >= kMaxResources || p.size() >= kTextSize) {
        return UIE_BAD_FILE;
    }
    ResourceRec& r = gResource[gResourceCount];
    std::snprintf(r.root, sizeof r.root, "/uir%d", gResourceCount + 1);
    if (!QResource::registerResource(path, QString::fromLatin1(r.root))) {
        return UIE_BAD_FILE;
    }
    CopyText(r.path, sizeof r.path, p.constData());
    *root = QString::fromLatin1(r.root);
    gResourceCount++;
    return 0;
}

void ForgetResources() {
    for (int i = 0; i < gResourceCount; i++) {
        QResource::unregisterResource(QString::fromUtf8(gResource[i].path),
                                      QString::fromLatin1(gResource[i].root));
    }
    gResourceCount = 0;
}

static const char* PanelName(int panelRes) {
    for (int i = 0; i < gPanelDefCount; i++) {
        if (gPanelDefs[i].res == panelRes) {
            return gPanelDefs[i].name;
        }
    }
    return nullptr;
}

static int FreePanelSlot() {
    for (int i = 0; i < kMaxPanels; i++) {
        if (!gPanel[i].used) {
            return i;
        }
    }
    return -1;
}

static void ReleasePanelRecords(int handle) {
    PanelRec* p = FindPanel(handle);
    if (p == nullptr) {
        return;
    }
    for (int i = 0; i < p->nCtrls; i++) {
        int ci = p->ctrl[i];
        DetachCtrl(ci);
        gCtrl[ci].used = 0;
        ForgetDeferredValue(ci); // its widget goes: no number waits for it
    }
    p->nCtrls = 0;
    p->used = 0;
    p->w = nullptr;
}

// Adds the widget as control id with the callback its "callback" property
// names (none without one). 0, or UIE_BAD_CALLBACK / UIE_BAD_FILE.
static int AddBoundCtrl(int handle, int id, QWidget* w, int declared, CtrlKind kind) {
    UiCallback cb = nullptr;
    const char* cbName = nullptr;
    const QString name = w->property("callback").toString();
    if (!name.isEmpty()) {
        int found = 0;
        cb = LookupCallback(name.toUtf8().constData(), &found, &cbName);
        if (!found) {
            qWarning("LoadPanel: unknown callback %s", qPrintable(name));
            return UIE_BAD_CALLBACK;
        }
    }
    const int ci = AddCtrl(handle, id, w, cb, declared, kind);
    if (ci < 0) {
        return UIE_BAD_FILE;
    }
    gCtrl[ci].cbName = cbName;
    return 0;
}

// Binds the callbacks and the control constants of a freshly loaded panel.
static int BindPanel(int handle, int panelRes) {
    PanelRec* p = FindPanel(handle);
    int found = 0;
    QString pcb = p->w->property("callback").toString();
    if (!pcb.isEmpty()) {
        p->cb = LookupCallback(pcb.toUtf8().constData(), &found);
        if (!found) {
            qWarning("LoadPanel: unknown panel callback %s", qPrintable(pcb));
            return UIE_BAD_CALLBACK;
        }
    }
    // Controls with a constant first, then widgets that only carry a callback.
    for (int i = 0; i < gCtrlDefCount; i++) {
        const CtrlDef& d = gCtrlDefs[i];
        if (d.panelRes != panelRes || d.objectName == nullptr) {
            continue;
        }
        QWidget* w = p->w->findChild<QWidget*>(QString::fromUtf8(d.objectName));
        if (w == nullptr) {
            qWarning("LoadPanel: no widget %s on panel", d.objectName);
            continue;
        }
        const int rc = AddBoundCtrl(handle, d.id, w, 1, d.kind);
        if (rc < 0) {
            return rc;
        }
    }
    int autoId = kAutoCtrlIdBase;
    const QList<QWidget*> all = p->w->findChildren<QWidget*>();
    for (QWidget* w : all) {
        QString name = w->property("callback").toString();
        if (name.isEmpty() || w->property("_uiCtrl").isValid()) {
            continue;
        }
        int already = 0;
        for (int i = 0; i < p->nCtrls; i++) {
            if (gCtrl[p->ctrl[i]].w == w) {
                already = 1;
            }
        }
        if (already) {
            continue;
        }
        const int rc = AddBoundCtrl(handle, autoId++, w, 0, KIND_DECORATION);
        if (rc < 0) {
            return rc;
        }
    }
    LinkCompanions(handle);
    for (int i = 0; i < p->nCtrls; i++) {
        int ci = p->ctrl[i];
        InitCtrlValue(ci);
        ShowRangeTooltip(ci);
        AttachCtrlEvents(ci);
    }
    AttachPanelEvents(handle);
    return 0;
}

int LoadPanel(int parentPanel, const char* uirFile, int panelRes) {
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    if (uirFile == nullptr) {
        return UIE_FILE_NOT_FOUND;
    }
    PanelRec* parent = nullptr;
    if (parentPanel != 0) {
        parent = FindPanel(parentPanel);
        if (parent == nullptr) {
            return UIE_BAD_HANDLE;
        }
    }
    const char* name = PanelName(panelRes);
    if (name == nullptr) {
        return UIE_PANEL_NOT_FOUND;
    }
    QString path, root;
    int rc = ResolveUir(uirFile, &path);
    if (rc < 0) {
        return rc;
    }
    rc = RegisterUir(path, &root);
    if (rc < 0) {
        return rc;
    }
    QFile ui(QStringLiteral(":%1/panels/%2.ui").arg(root, QString::fromUtf8(name)));
    if (!ui.open(QIODevice::ReadOnly)) {
        return UIE_PANEL_NOT_FOUND;
    }
    int slot = FreePanelSlot();
    if (slot < 0) {
        return UIE_BAD_HANDLE;
    }
    QWidget* w = SharedLoader()->load(&ui, parent != nullptr ? ChildPanelParent(parent->w) : nullptr);
    if (w == nullptr) {
        return UIE_BAD_FILE;
    }
    if (w->objectName() != QString::fromUtf8(name)) {
        delete w;
        return UIE_PANEL_NOT_FOUND;
    }
    w->hide();
    if (parent == nullptr) {
        w->setWindowFlags(Qt::Window);
        PaceWindow(w);
    }
    PanelRec& p = gPanel[slot];
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    p.used = 1;
    p.res = panelRes;
    p.parent = parentPanel;
    p.w = w;
    p.loading = 1;
    p.nextCreatedId = kCreatedCtrlIdBase;
    int handle = slot + 1;
    rc = BindPanel(handle, panelRes);
    if (rc < 0) {
        ReleasePanelRecords(handle);
        delete w;
        return rc;
    }
    InitPanelLayout(w);
    p.loading = 0;
    return handle;
}

int DisplayPanel(int panel) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    if (p->parent == 0) {
        FitWindowToScreen(p->w);
    }
    p->w->show();
    p->w->raise();
    if (p->parent == 0) {
        p->w->activateWindow();
    }
    return 0;
}

int WaitUntilDrawn(int panel, double timeoutS) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    QWidget* window = p->w->window();
    const double until = Timer() + timeoutS;
    // The window draws itself while its exposure is handled.
    while (window->isVisible() &&
           (window->windowHandle() == nullptr || !window->windowHandle()->isExposed()) && Timer() < until) {
        WaitForEvents(until);
    }
    return 0;
}

int HidePanel(int panel) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    p->w->hide();
    return 0;
}

int SetPanelPos(int panel, int top, int left) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    p->w->move(left, top);
    NoteChildPanelPlace(p->w);
    return 0;
}

static void DiscardPanelTree(int panel) {
    for (int i = 0; i < kMaxPanels; i++) {
        if (gPanel[i].used && gPanel[i].parent == panel) {
            DiscardPanelTree(i + 1);
        }
    }
    ReleasePanelRecords(panel);
}

int DiscardPanel(int panel) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    QWidget* w = p->w;
    DiscardPanelTree(panel); // child panels are child widgets: deleted with w
    w->removeEventFilter(EventFilterObject());
    w->hide();
    if (gDispatchDepth > 0) {
        DeferDelete(w);
    } else {
        delete w;
    }
    return 0;
}

void DiscardAllPanels() {
    for (int i = 0; i < kMaxPanels; i++) {
        if (gPanel[i].used && gPanel[i].parent == 0) {
            DiscardPanel(i + 1);
        }
    }
    for (int i = 0; i < kMaxPanels; i++) {
        if (gPanel[i].used) {
            DiscardPanel(i + 1);
        }
    }
    FlushPendingDeletes();
}

// ---------------------------------------------------------------------------
int SetPanelAttribute(int panel, int attr, int value) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    QWidget* w = p->w;
    switch (attr) {
    case ATTR_VISIBLE:
        return value ? DisplayPanel(panel) : HidePanel(panel);
    case ATTR_PANEL_TOP:
        w->move(w->x(), value);
        return 0;
    case ATTR_PANEL_LEFT:
        w->move(value, w->y());
        return 0;
    case ATTR_WIDTH:
        w->resize(value, w->height());
        return 0;
    case ATTR_HEIGHT:
        w->resize(w->width(), value);
        return 0;
    case ATTR_BACKCOLOR: {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, ToQColor(value));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
        return 0;
    }
    default:
        return UIE_WRONG_KIND;
    }
}

int SetPanelAttribute(int panel, int attr, const char* value) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    if (attr != ATTR_TITLE || value == nullptr) {
        return UIE_WRONG_KIND;
    }
    p->w->setWindowTitle(QString::fromUtf8(value));
    return 0;
}

int GetPanelAttribute(int panel, int attr, int* value) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    QWidget* w = p->w;
    switch (attr) {
    case ATTR_VISIBLE:
        *value = w->isHidden() ? 0 : 1;
        return 0;
    case ATTR_PANEL_TOP:
        *value = w->y();
        return 0;
    case ATTR_PANEL_LEFT:
        *value = w->x();
        return 0;
    case ATTR_WIDTH:
        *value = w->width();
        return 0;
    case ATTR_HEIGHT:
        *value = w->height();
        return 0;
    case ATTR_BACKCOLOR:
        *value = FromQColor(w->palette().color(QPalette::Window));
        return 0;
    default:
        return UIE_WRONG_KIND;
    }
}

int GetPanelAttribute(int panel, int attr, char* value, size_t size) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return UIE_BAD_HANDLE;
    }
    if (attr != ATTR_TITLE) {
        return UIE_WRONG_KIND;
    }
    CopyText(value, size, p->w->windowTitle().toUtf8().constData());
    return 0;
}
