// SPDX-License-Identifier: GPL-3.0-or-later
// The application object, the event loop, the tables of panels and controls, and
// the delivery of events to callbacks.
#include "ui/ui_internal.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#include <system_error>
#include <thread>
#endif

constexpr int kMaxPendingDeletes = 64;

PanelRec gPanel[kMaxPanels];
CtrlRec gCtrl[kMaxCtrls];
int gDispatchDepth = 0;
const PanelDef* gPanelDefs = nullptr;
int gPanelDefCount = 0;
const CtrlDef* gCtrlDefs = nullptr;
int gCtrlDefCount = 0;
const CallbackEntry* gCallbacks = nullptr;
int gCallbackCount = 0;
static HelpRule gHelpRule = nullptr;

static QApplication* gApp = nullptr;
static int gOwnArgc = 1;
static char gOwnArg0[] = "korvex";
static char* gOwnArgv[] = {gOwnArg0, nullptr};
static int gQuitRequested = 0;
static int gQuitCode = 0;
static QPointer<QWidget> gPendingDelete[kMaxPendingDeletes];

constexpr int kPlatformFailureStatus = -1; // the program's own failure status (255)
constexpr int kReasonBytes = 200;          // the first line of the platform's own message

// While the application object starts, the platform's messages are held back:
// when no platform plugin can start, Qt ends the process with a fatal message
// (status 134). Instead the program ends with its own status and one line that
// names the first thing the platform complained about.
static char gStartupComplaint[kReasonBytes];

static void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        if (gStartupComplaint[0] == '\0')
            CopyText(gStartupComplaint, sizeof gStartupComplaint,
                     message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit().constData());
        return;
    }
    if (gStartupComplaint[0] == '\0')
        CopyText(gStartupComplaint, sizeof gStartupComplaint,
                 message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit().constData());
    std::fprintf(stderr, "Korvex2RefV48: the windowing platform cannot start: %s\n", gStartupComplaint);
    std::fflush(stderr);
    std::_Exit(kPlatformFailureStatus);
}

#if defined(Q_OS_LINUX)
// The font configuration (the system's fontconfig files) is read at the first
// text a panel measures: about 9 ms on the main thread, while connecting to the
// display is mostly waiting. So it is read on a thread of its own while the
// application object starts, and waited for before anything else is done: no
// panel is built and no process ends (other than by _Exit) while it runs. Where
// the platform does not use fontconfig, or no thread can be made, nothing is
// read ahead and the first panel reads it as before.
class FontConfigReadAhead {
  public:
    FontConfigReadAhead() {
        using InitFn = int (*)();
        auto* init = reinterpret_cast<InitFn>(dlsym(RTLD_DEFAULT, "FcInit"));
        if (init == nullptr) return;
        try {
            thread_ = std::thread(init);
        } catch (const std::system_error&) {
        }
    }
    ~FontConfigReadAhead() {
        if (thread_.joinable()) thread_.join();
    }
    FontConfigReadAhead(const FontConfigReadAhead&) = delete;
    FontConfigReadAhead& operator=(const FontConfigReadAhead&) = delete;

  private:
    std::thread thread_;
};
#else
struct FontConfigReadAhead {};
#endif

int InitUserInterface(int argc, char** argv) {
    if (gApp != nullptr || QApplication::instance() != nullptr) {
        return 0;
    }
    [[maybe_unused]] FontConfigReadAhead fonts; // ends before this function does
    const QtMessageHandler before = qInstallMessageHandler(StartupMessageHandler);
    if (argc <= 0 || argv == nullptr) {
        gApp = new QApplication(gOwnArgc, gOwnArgv);
    } else {
        static int keptArgc = argc; // QApplication keeps a reference to it
        gApp = new QApplication(keptArgc, argv);
    }
    qInstallMessageHandler(before);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
    gQuitRequested = 0;
    return 0;
}

int RunUserInterface() {
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    if (gQuitRequested) {
        gQuitRequested = 0;
        return gQuitCode;
    }
    int code = QApplication::exec();
    gQuitRequested = 0;
    return code;
}

int QuitUserInterface(int code) {
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    gQuitRequested = 1;
    gQuitCode = code;
    QApplication::exit(code);
    return 0;
}

// A stop signal is only noted where it arrives; the event processing acts on it.
#ifdef _WIN32
constexpr int kStopPollMs = 100; // no pipe to wake the loop: the note is looked at this often
static volatile std::sig_atomic_t gStopSignalled = 0;
static void NoteStopSignal(int) {
    gStopSignalled = 1;
}
#else
static int gStopPipe[2] = {-1, -1};
static void NoteStopSignal(int) {
    const int saved = errno;
    const char byte = 1;
    (void)!::write(gStopPipe[1], &byte, 1); // a full pipe already holds a note
    errno = saved;
}
#endif

int InstallStopSignals(void (*stop)()) {
    if (QApplication::instance() == nullptr || stop == nullptr) {
        return UIE_NOT_INITIALISED;
    }
#ifdef _WIN32
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [stop] {
        if (!gStopSignalled) return;
        gStopSignalled = 0;
        stop();
    });
    poll->start(kStopPollMs);
    std::signal(SIGINT, NoteStopSignal);
    std::signal(SIGTERM, NoteStopSignal);
    return 0;
#else
    if (gStopPipe[0] < 0 && ::pipe(gStopPipe) != 0) {
        return UIE_NOT_INITIALISED;
    }
    for (int fd : gStopPipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    auto* notifier = new QSocketNotifier(gStopPipe[0], QSocketNotifier::Read, QApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [stop] {
        char bytes[16];
        while (::read(gStopPipe[0], bytes, sizeof bytes) > 0) {
        }
        stop();
    });
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0 || ::sigaction(SIGINT, &action, nullptr) != 0) {
        return UIE_NOT_INITIALISED;
    }
    return 0;
#endif
}

int ProcessDrawEvents() {
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return 0;
}

// ---------------------------------------------------------------------------
void RegisterCallbacks(const CallbackEntry* table, int count) {
    gCallbacks = table;
    gCallbackCount = count;
}

void RegisterPanelDefs(const PanelDef* panels, int panelCount, const CtrlDef* ctrls, int ctrlCount) {
    gPanelDefs = panels;
    gPanelDefCount = panelCount;
    gCtrlDefs = ctrls;
    gCtrlDefCount = ctrlCount;
}

void RegisterHelpRule(HelpRule rule) {
    gHelpRule = rule;
}

UiCallback LookupCallback(const char* name, int* found, const char** tableName) {
    *found = 0;
    for (int i = 0; i < gCallbackCount; i++) {
        if (gCallbacks[i].name != nullptr && std::strcmp(gCallbacks[i].name, name) == 0) {
            *found = 1;
            if (tableName != nullptr) {
                *tableName = gCallbacks[i].name;
            }
            return gCallbacks[i].fn;
        }
    }
    return nullptr;
}

PanelRec* FindPanel(int panel) {
    if (panel < 1 || panel > kMaxPanels) {
        return nullptr;
    }
    PanelRec* p = &gPanel[panel - 1];
    return p->used ? p : nullptr;
}

static unsigned SlotOf(int id) {
    return (static_cast<unsigned>(id) * 2654435761u) & (kCtrlSlots - 1);
}

// The panel's id table, filled as controls are added: every value and attribute
// operation finds its widget without walking the panel.
int FindCtrl(int panel, int ctrl) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr) {
        return -1;
    }
    for (unsigned s = SlotOf(ctrl), n = 0; n < kCtrlSlots && p->slot[s] != 0;
         s = (s + 1) & (kCtrlSlots - 1), n++) {
        int ci = p->slot[s] - 1;
        if (gCtrl[ci].used && gCtrl[ci].id == ctrl && gCtrl[ci].panel == panel) {
            return ci;
        }
    }
    return -1;
}

static void EnterCtrl(PanelRec* p, int id, int ci) {
    unsigned s = SlotOf(id);
    while (p->slot[s] != 0) {
        s = (s + 1) & (kCtrlSlots - 1);
    }
    p->slot[s] = static_cast<int16_t>(ci + 1);
}

// The caption (<object>_LABEL) and value display (<object>_VALUE) that the panel
// file puts beside a control, found once after the panel is loaded.
void LinkCompanions(int panel) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr || p->w == nullptr) {
        return;
    }
    QHash<QString, int> byName;
    for (int i = 0; i < p->nCtrls; i++) {
        const QString name = gCtrl[p->ctrl[i]].w->objectName();
        if (!name.isEmpty()) {
            byName.insert(name, p->ctrl[i]);
        }
    }
    const QLatin1String caption("_LABEL"), value("_VALUE");
    for (QLabel* l : p->w->findChildren<QLabel*>()) {
        const QString name = l->objectName();
        const bool isCaption = name.endsWith(caption), isValue = name.endsWith(value);
        if (!isCaption && !isValue) {
            continue;
        }
        auto it = byName.constFind(name.left(name.size() - caption.size()));
        if (it == byName.constEnd()) {
            continue;
        }
        CtrlRec& c = gCtrl[it.value()];
        if (isCaption && c.caption == nullptr) {
            c.caption = l;
        } else if (isValue && c.valueLabel == nullptr) {
            c.valueLabel = l;
        }
    }
}

int AddCtrl(int panel, int id, QWidget* w, UiCallback cb, int declared, CtrlKind declaredKind) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr || p->nCtrls >= kMaxCtrlsPerPanel) {
        return -1;
    }
    for (int ci = 0; ci < kMaxCtrls; ci++) {
        if (gCtrl[ci].used) {
            continue;
        }
        CtrlRec& c = gCtrl[ci];
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        c.used = 1;
        c.panel = panel;
        c.id = id;
        c.w = w;
        c.cb = cb;
        c.kind = KindOfWidget(w);
        c.declared = declared;
        c.declaredKind = declared ? declaredKind : c.kind;
        c.cmdColor = c.textBgColor = c.textColor = c.frameColor = c.pointSize = kUnset;
        c.comboFrameColor = kUnset;
        c.comboVisible = 1;
        p->ctrl[p->nCtrls++] = static_cast<int16_t>(ci);
        EnterCtrl(p, id, ci);
        return ci;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Callbacks may discard panels while a widget of that panel is still inside
// one of its own event handlers; such widgets are hidden and deleted once the
// outermost callback has returned.
void DeferDelete(QWidget* w) {
    for (int i = 0; i < kMaxPendingDeletes; i++) {
        if (gPendingDelete[i].isNull()) {
            gPendingDelete[i] = w;
            return;
        }
    }
    w->deleteLater(); // table full: leave it to the event loop
}

void FlushPendingDeletes() {
    for (int i = 0; i < kMaxPendingDeletes; i++) {
        QWidget* w = gPendingDelete[i].data();
        gPendingDelete[i] = nullptr;
        delete w;
    }
}

int CtrlOperable(int ci) {
    QWidget* w = gCtrl[ci].w;
    PanelRec* p = FindPanel(gCtrl[ci].panel);
    if (w == nullptr || p == nullptr || !w->isEnabled()) {
        return 0;
    }
    return w == p->w || w->isVisibleTo(p->w) ? 1 : 0;
}

int InstallCtrlCallback(int panel, int ctrl, UiCallback cb) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    gCtrl[ci].cb = cb;
    gCtrl[ci].cbName = nullptr; // not the panel file's callback: no help by its name
    return 0;
}

// The events of a control that only has help: the rule takes its right click.
static int NoEventOfItsOwn(int, int, int, int, int) {
    return 0;
}

int InstallCtrlHelp(int panel, int ctrl, const char* helpName) {
    int ci = FindCtrl(panel, ctrl);
    if (ci < 0) {
        return FindPanel(panel) == nullptr ? UIE_BAD_HANDLE : UIE_CTRL_NOT_FOUND;
    }
    if (gCtrl[ci].cb == nullptr) {
        gCtrl[ci].cb = NoEventOfItsOwn;
    }
    gCtrl[ci].cbName = helpName;
    return 0;
}

// A right click asks for help: the program's rule shows the entry of the
// control's callback. 1 when it did.
static int ShowHelpByRule(int ci) {
    if (gHelpRule == nullptr || gCtrl[ci].cbName == nullptr) {
        return 0;
    }
    gDispatchDepth++;
    const int shown = gHelpRule(gCtrl[ci].cbName);
    gDispatchDepth--;
    if (gDispatchDepth == 0) {
        FlushPendingDeletes();
    }
    return shown;
}

void DispatchCtrl(int ci, int event, int d1, int d2) {
    if (ci < 0 || ci >= kMaxCtrls || !gCtrl[ci].used || gCtrl[ci].cb == nullptr) {
        return;
    }
    PanelRec* p = FindPanel(gCtrl[ci].panel);
    if (p == nullptr || p->loading) {
        return;
    }
    if (event == EVENT_RIGHT_CLICK && ShowHelpByRule(ci)) {
        return;
    }
    // A click or a shortcut reaches its callback later than the operator's
    // key (a shortcut animates the button first): a control that is dimmed or
    // hidden by then does nothing. Help on a right click is always there.
    if (event != EVENT_RIGHT_CLICK && !CtrlOperable(ci)) {
        return;
    }
    if (event != EVENT_RIGHT_CLICK && ActionStopped(ci)) {
        if (event == EVENT_COMMIT) {
            StopRestOfAction(-1); // the click is over
        }
        return;
    }
    int panel = gCtrl[ci].panel;
    int id = gCtrl[ci].id;
    // What the operator typed and did not confirm counts before anything else
    // happens; a right click only asks for help.
    int pending = PendingEditCtrl();
    if (event != EVENT_RIGHT_CLICK && ci != pending && (pending >= 0 || gDispatchDepth == 0)) {
        gDispatchDepth++;
        TakeEditRefused();
        int ran = CommitPendingEdit(ci);
        gDispatchDepth--;
        if (TakeEditRefused()) {
            // the operator was told that the typed value was not taken: what
            // they asked for next would run without it
            if (event == EVENT_LEFT_CLICK && gCtrl[ci].kind == KIND_COMMAND_BUTTON) {
                StopRestOfAction(ci); // its release would still click it
            }
            if (gDispatchDepth == 0) {
                FlushPendingDeletes();
            }
            return;
        }
        if (ran && (!gCtrl[ci].used || gCtrl[ci].panel != panel || gCtrl[ci].id != id ||
                    gCtrl[ci].cb == nullptr || !gCtrl[ci].w->isEnabled())) {
            // the edit's own rules dimmed or removed this control
            if (gDispatchDepth == 0) {
                FlushPendingDeletes();
            }
            return;
        }
    }
    if (event == EVENT_COMMIT) {
        EditCommitted(ci);
    }
    UiCallback cb = gCtrl[ci].cb;
    gDispatchDepth++;
    cb(panel, id, event, d1, d2);
    gDispatchDepth--;
    if (gDispatchDepth == 0) {
        FlushPendingDeletes();
    }
}

void DispatchPanel(int panel, int event, int d1, int d2) {
    PanelRec* p = FindPanel(panel);
    if (p == nullptr || p->cb == nullptr || p->loading) {
        return;
    }
    UiCallback cb = p->cb;
    gDispatchDepth++;
    cb(panel, 0, event, d1, d2);
    gDispatchDepth--;
    if (gDispatchDepth == 0) {
        FlushPendingDeletes();
    }
}
