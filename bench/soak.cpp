// SPDX-License-Identifier: GPL-3.0-or-later
// Unattended runs with RECONNECT AUTOMATICALLY on: GO and a continuous interval
// record against korvex-sim over TCP and over a pseudo-terminal, the sensor
// killed at random and started again a while later on the same port or device
// path (a link that always points at the current pseudo-terminal).
//
//   bench_soak [--minutes M]          run time per link, half GO, half record (default 30)
//              [--kill-every A,B]     seconds the sensor is up, at random (default 60,180)
//              [--down C,D]           seconds it stays away, at random (default 2,20)
//              [--seed N]
//              [--link tcp|pty|both]  which links to soak (default both, one after the other)
//
// Prints per link: outages, time from the sensor's return to the first new frame
// (median, max), data frames the sensor sent vs frames shown by GO and lines
// recorded, record lines that are not a frame the sensor sent, RSS at start and end.
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_util.h"
#include "link/com232.h"
#include "link/linkstate.h"
#include "link/reconnect.h"
#include "live/acquisition.h"
#include "live/livedisplay.h"
#include "monrec/recorder.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "sim_process.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kSoakComPort = 21;
constexpr int kPollMs = 2; // how often the frames shown are looked at
constexpr double kMsPerS = 1000.0;
std::string gPtyLink;        // the device path that stays, one per soak process
constexpr int kKeyWords = 5; // CH_REF .. INT: the noisy words that tell frames apart

struct Options {
    double minutes = 30.0;
    double upMin = 60.0, upMax = 180.0;
    double downMin = 2.0, downMax = 20.0;
    unsigned seed = 1;
    bool tcp = true, pty = true;
};

struct Figures {
    int outages = 0;
    std::vector<double> resumeS;
    long sent = 0;      // data answers in the sensor's traces
    long shownByGo = 0; // frames GO showed
    long lines = 0;     // record lines
    long foreign = 0;   // record lines that are no frame the sensor sent
    double rssStartMb = 0, rssEndMb = 0;
};

std::string gSim;
Options gOpt;
std::mt19937 gRandom;

double RssMb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

double Uniform(double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(gRandom);
}

// The noisy words of each data answer in a sensor's trace, as record-line fields.
void CollectSentFrames(const std::string& trace, std::multiset<std::string>* frames, long* count) {
    std::ifstream f(trace);
    std::string line;
    while (std::getline(f, line)) {
        if (line.find("ANSWER") == std::string::npos) continue;
        const size_t at = line.find("cmd   5 ");
        if (at == std::string::npos) continue;
        std::istringstream hex(line.substr(at + 8));
        std::vector<int> bytes;
        std::string b;
        while (hex >> b && b.size() == 2 && bytes.size() < 36)
            bytes.push_back(std::stoi(b, nullptr, 16));
        if (bytes.size() < 36) continue;
        std::string key;
        for (int w = 2; w < 2 + kKeyWords; ++w)
            key += std::to_string(bytes[2 * w] << 8 | bytes[2 * w + 1]) + "\t";
        frames->insert(key);
        ++*count;
    }
}

class Soak {
  public:
    explicit Soak(bool pty) : pty_(pty) {}

    Figures Run() {
        trace_ = bench::TempTracePath();
        if (!Start()) return figures_;
        if (!Connect()) return figures_;
        figures_.rssStartMb = RssMb();
        ReconnectEnabled = 1;

        QTimer kill;
        kill.setSingleShot(true);
        QObject::connect(&kill, &QTimer::timeout, [&] { Kill(&kill); });
        kill.start(static_cast<int>(Uniform(gOpt.upMin, gOpt.upMax) * kMsPerS));
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { Poll(); });
        poll.start(kPollMs);

        const double halfS = gOpt.minutes * 60.0 / 2.0;
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] { RunFlag = 0; });

        const uint32_t shownBefore = LiveFramesShown;
        stop.start(static_cast<int>(halfS * kMsPerS));
        RunAcquisition();
        figures_.shownByGo = static_cast<long>(LiveFramesShown - shownBefore);

        // A continuous record, one line a second, into a file of its own.
        char file[] = "/tmp/korvex-soak-record-XXXXXX";
        close(mkstemp(file));
        unlink(file);
        std::snprintf(RecordFilePath, sizeof RecordFilePath, "%s", file);
        SetCtrlVal(hRECP, RECP_MODE, static_cast<int>(kRecordContinuous));
        SetCtrlVal(hRECP, RECP_INTERVAL, 1.0);
        ReadRecordMode();
        stop.start(static_cast<int>(halfS * kMsPerS));
        RunIntervalRecord();
        kill.stop();
        poll.stop();
        figures_.rssEndMb = RssMb();
        if (sensor_.pid > 0) Stop();
        Count(file);
        unlink(file);
        return figures_;
    }

  private:
    bool Start() {
        ++run_;
        std::vector<std::string> args = {"--trace", TraceOfRun(), "--noise",
                                         "20",      "--seed",     std::to_string(run_)};
        if (pty_) {
            args.insert(args.begin(), "--pty");
        } else {
            args.insert(args.begin(), {"--tcp", std::to_string(port_)});
        }
        if (sim::StartSimProcess(gSim, args, &sensor_) != 0) {
            std::fprintf(stderr, "korvex-sim did not start\n");
            return false;
        }
        if (pty_) {
            unlink(gPtyLink.c_str());
            if (symlink(sensor_.firstLine.c_str(), gPtyLink.c_str()) != 0) return false;
        } else {
            port_ = sensor_.tcpPort;
        }
        traces_.push_back(TraceOfRun());
        return true;
    }
    std::string TraceOfRun() const { return trace_ + "-" + std::to_string(run_); }

    void Stop() {
        sim::StopSimProcess(&sensor_);
        sensor_.pid = -1;
    }

    bool Connect() {
        if (!bench::OpenSensorLink(pty_, gPtyLink.c_str(), port_, kSoakComPort)) return false;
        IdentifySensor();
        return LinkOk == 1;
    }

    // The sensor goes; it comes back on the same port or path a while later.
    // While it is away its terminal's number stays taken (held_): a terminal opened
    // meanwhile, by the restart or by another program, cannot get the number the
    // program keeps trying, so the program finds no other sensor there.
    void Kill(QTimer* kill) {
        if (pty_) held_ = open(sensor_.firstLine.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        Stop();
        ++figures_.outages;
        QTimer::singleShot(static_cast<int>(Uniform(gOpt.downMin, gOpt.downMax) * kMsPerS), [this, kill] {
            const bool started = Start();
            if (held_ >= 0) close(held_);
            held_ = -1;
            if (!started) return;
            backAt_ = Timer();
            waiting_ = true;
            kill->start(static_cast<int>(Uniform(gOpt.upMin, gOpt.upMax) * kMsPerS));
        });
    }

    void Poll() {
        if (LastFrameTime != lastSeen_) {
            lastSeen_ = LastFrameTime;
            if (waiting_ && LastFrameTime > backAt_) {
                figures_.resumeS.push_back(LastFrameTime - backAt_);
                waiting_ = false;
            }
        }
    }

    void Count(const char* file) {
        std::multiset<std::string> sent;
        for (const std::string& t : traces_) {
            CollectSentFrames(t, &sent, &figures_.sent);
            unlink(t.c_str());
        }
        std::ifstream in(file);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string f, key;
            fields >> f >> f; // date, time
            for (int i = 0; i < kKeyWords && fields >> f; ++i)
                key += f + "\t";
            ++figures_.lines;
            auto it = sent.find(key);
            if (it == sent.end())
                ++figures_.foreign;
            else
                sent.erase(it); // each frame of the sensor once
        }
    }

    bool pty_;
    int held_ = -1;
    int port_ = 0;
    int run_ = 0;
    std::string trace_;
    std::vector<std::string> traces_;
    sim::SimProcess sensor_;
    Figures figures_;
    double backAt_ = 0.0, lastSeen_ = 0.0;
    bool waiting_ = false;
};

void Print(const char* link, const Figures& f) {
    std::vector<double> r = f.resumeS;
    std::sort(r.begin(), r.end());
    const double median = r.empty() ? 0.0 : r[r.size() / 2];
    const double max = r.empty() ? 0.0 : r.back();
    std::printf("%s: outages %d, resumed %zu, first new frame after the return: median %.2f s, max %.2f s\n",
                link, f.outages, r.size(), median, max);
    std::printf("%s: data frames sent by the sensor %ld, shown by GO %ld, recorded lines %ld, "
                "lines that are no frame of the sensor %ld\n",
                link, f.sent, f.shownByGo, f.lines, f.foreign);
    std::printf("%s: RSS at start %.1f MB, at end %.1f MB\n", link, f.rssStartMb, f.rssEndMb);
}

bool ParsePair(const char* text, double* a, double* b) {
    return std::sscanf(text, "%lf,%lf", a, b) == 2 && *a > 0 && *b >= *a;
}

void Usage() {
    std::printf("bench_soak [--minutes M] [--kill-every A,B] [--down C,D] [--seed N] [--link tcp|pty|both]\n"
                "  --minutes M       run time per link, half GO, half a continuous record (default 30)\n"
                "  --kill-every A,B  seconds the sensor is up, at random (default 60,180)\n"
                "  --down C,D        seconds the sensor stays away, at random (default 2,20)\n"
                "  --seed N          seed of the random kills (default 1)\n"
                "  --link L          tcp, pty or both one after the other (default both)\n");
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage();
            return 0;
        }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--link") == 0) {
            const std::string l = argv[++i];
            if (l != "tcp" && l != "pty" && l != "both") {
                Usage();
                return 2;
            }
            gOpt.tcp = l != "pty";
            gOpt.pty = l != "tcp";
        } else if (std::strcmp(argv[i], "--minutes") == 0)
            gOpt.minutes = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--kill-every") == 0)
            ParsePair(argv[++i], &gOpt.upMin, &gOpt.upMax);
        else if (std::strcmp(argv[i], "--down") == 0)
            ParsePair(argv[++i], &gOpt.downMin, &gOpt.downMax);
        else if (std::strcmp(argv[i], "--seed") == 0)
            gOpt.seed = static_cast<unsigned>(std::atoi(argv[++i]));
    }
    gRandom.seed(gOpt.seed);
    gPtyLink = "/tmp/korvex-soak-pty-" + std::to_string(getpid());
    gSim = sim::SimProgramPath(argv[0]);
    if (!bench::LoadProgramPanels(argc, argv)) return 1;
    UiTest_SetPopupScript(true); // a box nobody answers would hold the run: none is expected
    PlacePanels();
    DisplayPanel(hMAINP);
    std::printf("soak: %.1f min per link, sensor up %.0f-%.0f s, away %.0f-%.0f s\n", gOpt.minutes,
                gOpt.upMin, gOpt.upMax, gOpt.downMin, gOpt.downMax);
    std::fflush(stdout);
    for (bool pty : {false, true}) {
        if (!(pty ? gOpt.pty : gOpt.tcp)) continue;
        const Figures f = Soak(pty).Run();
        Print(pty ? "pty" : "tcp", f);
        std::fflush(stdout);
        CloseLink();
    }
    std::printf("popups shown: %zu\n", UiTest_Popups().size());
    for (const PopupRecord& p : UiTest_Popups())
        std::printf("  %s: %s\n", p.title.c_str(), p.text.c_str());
    unlink(gPtyLink.c_str());
    return 0;
}
