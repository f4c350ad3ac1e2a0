// SPDX-License-Identifier: GPL-3.0-or-later
// GO against korvex-sim, over TCP loopback and over a pseudo-terminal, compared
// with a bare client (korvex-raw-client: request, answer, 10 ms sleep; plain
// sockets or termios in a process of its own). The program runs as an operator
// starts it: main window and data panel shown, the sensor connected through the
// connection panel (identification, parameters read into the panels), GO
// pressed; the chart is the one the operator sees. Each run has a simulated
// sensor process of its own; bare client and GO alternate in pairs. Beside the
// program's CPU the X server's is counted. The anchor (bench_anchor_chart, one
// bare tuned chart of the size and look of the program's chart, fed at the GO
// frame rate with the same signal) runs in each TCP round twice: replotted at
// the screen's 60 Hz (CPU per frame against the program's) and as often as the
// program painted its chart (CPU per second).
// A slow PC: GO again with the program limited to a share of one core
// (cpulimit), against the bare client at full speed. Then the start-up to the
// first window against a minimal Qt window, and the CPU of an answer wait that
// runs into its 3.0 s time-out against a silent sensor.
//
//   bench_go_rate [--pairs P] [--seconds S]   P pairs of S seconds each (default 5 and 5)
//   --screens 1366x768,1920x1080              each on an X server of its own (Xvfb and
//                                             openbox, started here); without it the
//                                             current display, or offscreen
//   --limit PERCENT                           the slow PC's share of a core (default 33; 0: none)
//   --rss-minutes M                           GO for M minutes; RSS after 1 minute and at the end
//   --hidden                                  panels not shown: GO without any painting
//   --minimised                               the windows shown, then minimised, as an operator does
//   --tcp-only                                GO over TCP alone: no pty, start-up or time-out wait
//   --noise N                                 the sensor's noise in counts (korvex-sim --noise):
//                                             a moving signal, whose lines cross the chart
//   --startup R                               only the start-up, R rounds
//   --against OTHER/bench_go_rate             with --startup: another build's program in
//                                             the same rounds (a change against the build
//                                             before it)
//
// CPU per frame is this process's (the program's) processor time.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qcustomplot.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench_util.h"
#include "link/com232.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "shell/connectpanel.h"
#include "shell/navigation.h"
#include "shell/startup.h"
#include "sim_process.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"
#include "xserver.h"

namespace {

constexpr double kRssFirstSampleS = 60.0;
constexpr double kWarmUpS = 1.0;
constexpr int kBenchComPort = 3;
constexpr int kDefaultLimitPercent = 33;
constexpr double kXStartS = 5.0;   // longest wait for a new X server
constexpr double kScreenHz = 60.0; // pictures a screen shows per second: the anchor's paint rate

double RssMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

double Monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Run {
    double seconds = 0;
    double cpu = 0;
    double xcpu = -1; // the X server's, -1 when there is none
    long frames = 0;
    long paints = 0; // of the chart
    long polls = -1; // poll() and ppoll() calls, -1 when not counted
    bool ok = false;
    double Fps() const { return seconds > 0 ? frames / seconds : 0; }
    double CpuMsPerFrame() const { return frames > 0 ? 1000.0 * cpu / frames : 0; }
    double XMsPerFrame() const { return frames > 0 ? 1000.0 * xcpu / frames : 0; }
};

std::string gSelf, gSim, gRawClient, gAnchor, gRequestHex;
pid_t gXServer = -1;
bool gHidden = false;
bool gTcpOnly = false;
bool gMinimised = false;
std::string gNoise; // korvex-sim --noise of GO's sensor, empty: its default

// Counts the paints of the chart the operator sees.
class PaintCounter : public QObject {
  public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
PaintCounter* gPaints = nullptr;
QCustomPlot* gChart = nullptr; // the chart GO draws, found after the first GO

QCustomPlot* VisibleChart() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QCustomPlot* p : top->findChildren<QCustomPlot*>())
            if (p->isVisible()) return p;
    return nullptr;
}

bool StartSensor(bool pty, std::vector<std::string> extra, sim::SimProcess* p) {
    std::vector<std::string> args =
        pty ? std::vector<std::string>{"--pty"} : std::vector<std::string>{"--tcp", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    if (sim::StartSimProcess(gSim, args, p) == 0) return true;
    std::fprintf(stderr, "korvex-sim did not start\n");
    return false;
}

double gRssAtFirstSample = -1;

// A share of one core for this process while it lives: cpulimit, stopped by Release.
struct CpuLimit {
    pid_t pid = -1;
    explicit CpuLimit(int percent) {
        if (percent <= 0) return;
        pid = fork();
        if (pid == 0) {
            const std::string self = std::to_string(getppid());
            const std::string limit = std::to_string(percent);
            (void)!freopen("/dev/null", "w", stdout); // a child about to exec: nothing to tell
            execlp("cpulimit", "cpulimit", "-q", "-p", self.c_str(), "-l", limit.c_str(), nullptr);
            _exit(127);
        }
    }
    ~CpuLimit() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        kill(getpid(), SIGCONT);
    }
};

// The poll() and ppoll() calls of this process while it lives (perf stat), read by Count.
struct PollCount {
    pid_t pid = -1;
    std::string out;
    PollCount() {
        out = bench::TempTracePath();
        pid = fork();
        if (pid == 0) {
            const std::string self = std::to_string(getppid());
            (void)!freopen("/dev/null", "w", stderr);
            execlp("perf", "perf", "stat", "-x,", "-o", out.c_str(), "-e",
                   "syscalls:sys_enter_poll,syscalls:sys_enter_ppoll", "-p", self.c_str(), nullptr);
            _exit(127);
        }
        usleep(200000); // perf attaches
    }
    long Count() {
        if (pid <= 0) return -1;
        kill(pid, SIGINT);
        waitpid(pid, nullptr, 0);
        pid = -1;
        std::ifstream f(out);
        std::string line;
        long n = 0;
        bool any = false;
        while (std::getline(f, line))
            if (line.find("sys_enter_") != std::string::npos &&
                std::isdigit(static_cast<unsigned char>(line[0]))) {
                n += std::atol(line.c_str());
                any = true;
            }
        unlink(out.c_str());
        return any ? n : -1;
    }
};

void MinimiseWhenGoRuns(QTimer* t);

// GO for the given time, pressed on the main window; frames counted by the sensor.
Run Go(bool pty, double seconds, int limitPercent = 0, bool countPolls = false) {
    Run r;
    sim::SimProcess sensor;
    const std::string trace = bench::TempTracePath();
    std::vector<std::string> sensorArgs = {"--trace", trace};
    if (!gNoise.empty()) sensorArgs.insert(sensorArgs.end(), {"--noise", gNoise});
    if (!StartSensor(pty, sensorArgs, &sensor)) return r;
    if (bench::ConnectLinkAsOperator(pty, sensor.firstLine.c_str(), sensor.tcpPort, kBenchComPort)) {
        const long frames0 = bench::DataAnswers(trace);
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { RunFlag = 0; });
        stop.start(static_cast<int>(seconds * 1000));
        QTimer rss;
        rss.setSingleShot(true);
        QObject::connect(&rss, &QTimer::timeout, [] { gRssAtFirstSample = RssMb(); });
        if (seconds > kRssFirstSampleS) rss.start(static_cast<int>(kRssFirstSampleS * 1000));
        QTimer minimise;
        MinimiseWhenGoRuns(&minimise);
        CpuLimit limit(limitPercent);
        PollCount* polls = countPolls ? new PollCount : nullptr;
        const long paints0 = gPaints->paints;
        const double x0 = bench::ProcessCpuSeconds(gXServer);
        const double cpu0 = bench::CpuSeconds();
        const double t0 = Timer();
        UiTest_Commit(hMAINP, MAINP_GO); // returns when STOP (the timer) ends the loop
        r.seconds = Timer() - t0;
        r.cpu = bench::CpuSeconds() - cpu0;
        if (polls != nullptr) {
            r.polls = polls->Count();
            delete polls;
        }
        if (gXServer > 0) r.xcpu = bench::ProcessCpuSeconds(gXServer) - x0;
        r.paints = gPaints->paints - paints0;
        r.frames = bench::DataAnswers(trace) - frames0;
        r.ok = r.frames > 0;
        bench::CloseSensorLink(pty, kBenchComPort);
    } else {
        std::fprintf(stderr, "no connection to korvex-sim\n");
    }
    sim::StopSimProcess(&sensor);
    unlink(trace.c_str());
    return r;
}

Run RawClient(bool pty, double seconds) {
    Run r;
    sim::SimProcess sensor;
    if (!StartSensor(pty, {}, &sensor)) return r;
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd, "'%s' %s '%s' --go %.3f --request %s", gRawClient.c_str(),
                  pty ? "--pty" : "--tcp",
                  pty ? sensor.firstLine.c_str() : std::to_string(sensor.tcpPort).c_str(), seconds,
                  gRequestHex.c_str());
    const std::string out = bench::RunCommand(cmd);
    r.ok = std::sscanf(out.c_str(), "frames %ld seconds %lf cpu %lf", &r.frames, &r.seconds, &r.cpu) == 3;
    if (!r.ok) std::fprintf(stderr, "the bare client failed: %s\n", cmd);
    sim::StopSimProcess(&sensor);
    return r;
}

// The bare tuned chart of the program chart's size and look, fed at the given
// frame rate with the signal of GO's sensor and replotted whole at most at the
// paint rate. CPU per frame: per frame fed.
Run Anchor(double rate, double paintHz, double seconds) {
    Run r;
    QCustomPlot* chart = gChart;
    if (chart == nullptr || rate <= 0 || paintHz <= 0) return r;
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd, "'%s' --size %dx%d --rate %.2f --paint %.2f --seconds %.3f%s%s",
                  gAnchor.c_str(), chart->width(), chart->height(), rate, paintHz, seconds,
                  gNoise.empty() ? "" : " --noise ", gNoise.c_str());
    const std::string out = bench::RunCommand(cmd);
    r.ok = std::sscanf(out.c_str(), "frames %ld seconds %lf cpu %lf xcpu %lf replots %ld", &r.frames,
                       &r.seconds, &r.cpu, &r.xcpu, &r.paints) == 5 &&
           r.frames > 0;
    if (!r.ok) std::fprintf(stderr, "the anchor failed: %s\n", cmd);
    return r;
}

void PairedRuns(bool pty, int pairs, double seconds, int limitPercent) {
    const char* name = pty ? "pty" : "TCP";
    Go(pty, kWarmUpS); // first replots, caches
    if (gChart == nullptr && (gChart = VisibleChart()) != nullptr) {
        gChart->installEventFilter(gPaints);
        std::printf("the chart of GO: %dx%d\n", gChart->width(), gChart->height());
    }
    std::vector<double> ratio, goCpu, goX, rawCpu, paints, anchorCpu, anchorX, toAnchor, toAnchorSameRate,
        limited;
    const bool anchor = !pty && !gHidden && !gMinimised && gXServer > 0;
    std::printf("%s, %d rounds of %.1f s (bare client, GO%s%s):\n", name, pairs, seconds,
                anchor ? ", anchor" : "", limitPercent > 0 ? ", GO limited" : "");
    for (int i = 0; i < pairs; ++i) {
        const Run raw = RawClient(pty, seconds);
        const Run go = Go(pty, seconds);
        if (!raw.ok || !go.ok) {
            std::printf("  round %d failed\n", i + 1);
            continue;
        }
        char x[48] = "X not counted";
        if (go.xcpu >= 0) std::snprintf(x, sizeof x, "X %.3f ms/frame", go.XMsPerFrame());
        std::printf(
            "  round %d: bare %6.2f frames/s, CPU %.3f ms/frame; GO %6.2f frames/s, CPU %.3f ms/frame, "
            "%s, chart paints %.1f/s; ratio %.3f\n",
            i + 1, raw.Fps(), raw.CpuMsPerFrame(), go.Fps(), go.CpuMsPerFrame(), x, go.paints / go.seconds,
            go.Fps() / raw.Fps());
        ratio.push_back(go.Fps() / raw.Fps());
        goCpu.push_back(go.CpuMsPerFrame());
        if (go.xcpu >= 0) goX.push_back(go.XMsPerFrame());
        rawCpu.push_back(raw.CpuMsPerFrame());
        paints.push_back(go.paints / go.seconds);
        if (anchor) {
            // fed at GO's frame rate, replotted at most as often as a screen shows pictures
            const Run a = Anchor(go.Fps(), kScreenHz, seconds);
            if (a.ok) {
                std::printf(
                    "           anchor %6.2f frames/s, %6.2f replots/s, CPU %.3f ms/frame, X %.3f ms/frame; "
                    "program / anchor %.3f\n",
                    a.Fps(), a.paints / a.seconds, a.CpuMsPerFrame(), a.XMsPerFrame(),
                    go.CpuMsPerFrame() / a.CpuMsPerFrame());
                anchorCpu.push_back(a.CpuMsPerFrame());
                anchorX.push_back(a.XMsPerFrame());
                toAnchor.push_back(go.CpuMsPerFrame() / a.CpuMsPerFrame());
            }
            // the same chart replotted as often as the program painted its own
            const Run b = Anchor(go.Fps(), go.paints / go.seconds, seconds);
            if (b.ok && b.cpu > 0) {
                const double programPerS = go.cpu / go.seconds, anchorPerS = b.cpu / b.seconds;
                std::printf(
                    "           anchor at the program's paint rate, %6.2f replots/s: CPU %.1f ms/s against "
                    "the program's %.1f ms/s; program / anchor %.3f\n",
                    b.paints / b.seconds, 1000.0 * anchorPerS, 1000.0 * programPerS,
                    programPerS / anchorPerS);
                toAnchorSameRate.push_back(programPerS / anchorPerS);
            }
        }
        if (limitPercent > 0) {
            const Run slow = Go(pty, seconds, limitPercent);
            if (slow.ok) {
                std::printf("           GO limited to %d %% of a core: %6.2f frames/s, ratio to bare %.3f\n",
                            limitPercent, slow.Fps(), slow.Fps() / raw.Fps());
                limited.push_back(slow.Fps() / raw.Fps());
            }
        }
    }
    const Run counted = Go(pty, seconds, 0, true);
    std::printf("%s summary:\n", name);
    if (counted.ok && counted.polls >= 0)
        std::printf("  %-44s %8.1f  (%ld in %ld frames)\n", "poll() calls per GO frame",
                    static_cast<double>(counted.polls) / counted.frames, counted.polls, counted.frames);
    bench::PrintSpread("GO / bare frames per second", ratio, "  ");
    bench::PrintSpread("CPU per GO frame, program", goCpu, " ms");
    if (!goX.empty()) bench::PrintSpread("CPU per GO frame, X server", goX, " ms");
    bench::PrintSpread("CPU per frame, bare client", rawCpu, " ms");
    bench::PrintSpread("chart paints per second", paints, "  ");
    if (!toAnchor.empty()) {
        bench::PrintSpread("CPU per frame, anchor", anchorCpu, " ms");
        bench::PrintSpread("CPU per frame, anchor's X server", anchorX, " ms");
        bench::PrintSpread("program / anchor, CPU per frame", toAnchor, "  ");
    }
    if (!toAnchorSameRate.empty())
        bench::PrintSpread("program / anchor at the same paint rate", toAnchorSameRate, "  ");
    if (!limited.empty()) {
        char what[64];
        std::snprintf(what, sizeof what, "GO at %d %% of a core / bare frames/s", limitPercent);
        bench::PrintSpread(what, limited, "  ");
    }
}

// One data exchange against a silent sensor: the wait runs into its time-out.
void SilentWait(bool pty) {
    sim::SimProcess sensor;
    if (!StartSensor(pty, {"--silent"}, &sensor)) return;
    if (bench::OpenSensorLink(pty, sensor.firstLine.c_str(), sensor.tcpPort, kBenchComPort)) {
        BuildRequest(kCmdReadData, 0, 0, 0);
        const long wake0 = bench::ThreadWakeups();
        const double wall0 = Timer(), cpu0 = bench::CpuSeconds();
        DataTransaction();
        const double wall = Timer() - wall0, cpu = bench::CpuSeconds() - cpu0;
        const long wakes = bench::ThreadWakeups() - wake0;
        std::printf("%s time-out wait: %.4f s wall, CPU %.4f s = %.2f %% of a core, %.0f wake-ups per second "
                    "(answer missing: %d bytes)\n",
                    pty ? "pty" : "TCP", wall, cpu, 100.0 * cpu / wall, wakes / wall,
                    pty ? kFrameBytes - BytesReceived : BytesOutstanding);
        bench::CloseSensorLink(pty, kBenchComPort);
    }
    sim::StopSimProcess(&sensor);
}

// The program's windows as they come up at start.
void ShowAsAtStart() {
    PlacePanels();
    ShowChildPanel(CHILD_PARAP, CHILD_NO_RESTORE);
    DisplayPanel(hDATAP);
    if (!gHidden) DisplayPanel(hMAINP);
}

// With --minimised, the operator minimises the windows once GO runs.
void MinimiseWhenGoRuns(QTimer* t) {
    if (!gMinimised) return;
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) top->showMinimized();
    });
    t->start(0);
}

// Child of the start-up measurement: the program's own start (or one bare
// window); when the first window is exposed it is drawn at once, and the
// monotonic time after that drawing is printed and the process ends.
class FirstDrawing : public QObject {
  public:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* window = qobject_cast<QWindow*>(o);
        if (e->type() != QEvent::Expose || window == nullptr || !window->isExposed()) return false;
        static_cast<QObject*>(window)->event(e); // the window draws itself
        std::printf("exposed %.6f\n", Monotonic());
        std::fflush(stdout);
        _exit(0);
    }
};

void WatchFirstDrawing() {
    QCoreApplication::instance()->installEventFilter(new FirstDrawing);
}

int FirstWindow(int argc, char** argv, bool minimal) {
    qAddPreRoutine(WatchFirstDrawing); // as soon as the application object exists
    if (!minimal) {
        char* args[] = {argv[0], nullptr};
        return KorvexMain(1, args);
    }
    QApplication app(argc, argv);
    QWidget first;
    first.resize(400, 300);
    first.show();
    return app.exec();
}

// One start of a program's first window (--first-window, with --minimal the
// bare window) from the given binary: seconds from the start to the end of the
// first drawing, 0 when it did not draw. The child ends at once after that
// drawing, without the static destruction that removes the program's instance
// lock beside it (its data folder here); the lock goes before and after each
// start, so that every start is one after a normal end, not after a crash.
double FirstWindowSeconds(const std::string& binary, const char* home, bool minimal) {
    const size_t slash = binary.rfind('/');
    const std::string lock =
        (slash == std::string::npos ? std::string(".") : binary.substr(0, slash)) + "/" + kInstanceLockFile;
    std::remove(lock.c_str());
    const double t0 = Monotonic();
    char cmd[2048];
    std::snprintf(cmd, sizeof cmd,
                  "HOME='%s' XDG_CONFIG_HOME= XDG_DATA_HOME= '%s' --first-window%s 2>/dev/null", home,
                  binary.c_str(), minimal ? " --minimal" : "");
    const std::string out = bench::RunCommand(cmd);
    std::remove(lock.c_str());
    double exposed = 0;
    if (std::sscanf(out.c_str(), "exposed %lf", &exposed) != 1) return 0;
    return exposed - t0;
}

// Start-up to the first window, program and minimal Qt window alternated; with
// another build's benchmark (--against), its program takes its turn too, so
// that a change is timed against the build before it in the same rounds.
void StartUp(int rounds, const std::string& against = std::string()) {
    std::vector<double> program, minimal, ratio, other, otherRatio, change;
    char home[] = "/tmp/korvex-bench-home-XXXXXX"; // the program's settings and files, none at first
    if (mkdtemp(home) == nullptr) return;
    for (int i = 0; i < rounds; ++i) {
        double p = 0, o = 0; // the two builds in turn, each first every other round
        if (i % 2 == 0) p = FirstWindowSeconds(gSelf, home, false);
        if (!against.empty()) o = FirstWindowSeconds(against, home, false);
        if (i % 2 == 1) p = FirstWindowSeconds(gSelf, home, false);
        const double m = FirstWindowSeconds(gSelf, home, true);
        if (p <= 0 || m <= 0 || (!against.empty() && o <= 0)) continue;
        program.push_back(p);
        minimal.push_back(m);
        ratio.push_back(p / m);
        if (against.empty()) continue;
        other.push_back(o);
        otherRatio.push_back(o / m);
        change.push_back(p / o);
    }
    bench::RunCommand(std::string("rm -rf '") + home + "'");
    std::printf("start-up to the first window (the program's start, with no settings), %d rounds:\n", rounds);
    bench::PrintSpread("program", program, " s");
    bench::PrintSpread("minimal Qt window", minimal, " s");
    bench::PrintSpread("program / minimal", ratio, "  ");
    if (against.empty()) return;
    std::printf("against %s:\n", against.c_str());
    bench::PrintSpread("its program", other, " s");
    bench::PrintSpread("its program / minimal", otherRatio, "  ");
    bench::PrintSpread("program / its program", change, "  ");
}

// An X server of the given size with openbox, for one child run of this benchmark.
int OnScreen(const char* size, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t xvfb = fork();
    if (xvfb == 0) {
        close(fds[0]);
        const std::string screen = std::string(size) + "x24";
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               nullptr);
        _exit(127);
    }
    close(fds[1]);
    char number[32] = "";
    FILE* f = fdopen(fds[0], "r");
    const bool started = f != nullptr && std::fgets(number, sizeof number, f) != nullptr;
    if (f != nullptr) std::fclose(f);
    if (!started) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    char display[32];
    std::snprintf(display, sizeof display, ":%d", std::atoi(number));
    setenv("DISPLAY", display, 1);
    unsetenv("QT_QPA_PLATFORM");
    const pid_t wm = fork();
    if (wm == 0) {
        execlp("openbox", "openbox", nullptr);
        _exit(127);
    }
    const double deadline = Monotonic() + kXStartS;
    while (bench::XServerPid() <= 0 && Monotonic() < deadline)
        usleep(10000);
    usleep(300000); // openbox takes the screen
    std::printf("=== screen %s (Xvfb on %s) ===\n", size, display);
    std::fflush(stdout);
    int status = 1;
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(gSelf.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(gSelf.c_str(), argv.data());
        _exit(127);
    }
    waitpid(child, &status, 0);
    kill(wm, SIGTERM);
    waitpid(wm, nullptr, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0); // children of this process inherit no unwritten lines
    double seconds = 5;
    double rssMinutes = 0;
    int pairs = 5;
    int limitPercent = kDefaultLimitPercent;
    const char* screens = nullptr;
    bool firstWindow = false, minimal = false;
    int startupOnly = 0;
    std::string against; // another build's bench_go_rate, for --startup
    std::vector<std::string> childArgs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hidden") == 0) gHidden = true;
        if (std::strcmp(argv[i], "--tcp-only") == 0) gTcpOnly = true;
        if (std::strcmp(argv[i], "--minimised") == 0) gMinimised = true;
        if (std::strcmp(argv[i], "--first-window") == 0) firstWindow = true;
        if (std::strcmp(argv[i], "--minimal") == 0) minimal = true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screens") == 0 && i + 1 < argc) {
            screens = argv[++i];
            continue;
        }
        childArgs.push_back(argv[i]);
        if (i + 1 >= argc) continue;
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rss-minutes") == 0)
            rssMinutes = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--limit") == 0)
            limitPercent = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--startup") == 0)
            startupOnly = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--against") == 0)
            against = argv[i + 1];
        else if (std::strcmp(argv[i], "--noise") == 0)
            gNoise = argv[i + 1];
    }
    gSelf = argv[0];
    if (firstWindow) return FirstWindow(argc, argv, minimal);
    if (screens != nullptr) {
        int result = 0;
        std::string list = screens;
        for (size_t from = 0; from < list.size();) {
            size_t comma = list.find(',', from);
            if (comma == std::string::npos) comma = list.size();
            const std::string size = list.substr(from, comma - from);
            result |= OnScreen(size.c_str(), childArgs);
            from = comma + 1;
        }
        return result;
    }
    if (startupOnly > 0) {
        StartUp(startupOnly, against);
        return 0;
    }
    gSim = sim::SimProgramPath(argv[0]);
    gRawClient = bench::Beside(argv[0], "korvex-raw-client");
    gAnchor = bench::Beside(argv[0], "bench_anchor_chart");

    if (!bench::LoadProgramPanels(argc, argv)) return 1;
    ShowAsAtStart();
    gXServer = std::getenv("QT_QPA_PLATFORM") ? -1 : bench::XServerPid();
    gPaints = new PaintCounter;
    std::printf("platform %s, panels %s, X server %s\n",
                std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "xcb",
                gHidden      ? "hidden"
                : gMinimised ? "minimised"
                             : "shown",
                gXServer > 0 ? "counted" : "not counted");

    BuildRequest(kCmdReadData, 0, 0, 0);
    gRequestHex = bench::Hex(TxFrame, kFrameBytes);

    if (rssMinutes > 0) {
        const Run go = Go(false, rssMinutes * 60.0);
        const double rssEnd = RssMb();
        std::printf("GO %ld frames in %.1f s; RSS after 1 minute %.1f MB, after %.0f minutes %.1f MB, growth "
                    "%.2f MB\n",
                    go.frames, go.seconds, gRssAtFirstSample, rssMinutes, rssEnd, rssEnd - gRssAtFirstSample);
        return 0;
    }
    PairedRuns(false, pairs, seconds, limitPercent);
    if (gTcpOnly) return 0;
    PairedRuns(true, pairs, seconds, limitPercent);
    if (gXServer > 0) StartUp(2 * pairs);
    SilentWait(false);
    SilentWait(true);
    std::printf("RSS %.1f MB\n", RssMb());
    std::fflush(stdout);
    return 0;
}
