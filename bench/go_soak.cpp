// SPDX-License-Identifier: GPL-3.0-or-later
// GO for a long run against korvex-sim with line faults: every frame GO took
// (the link's trace) must be a frame the sensor sent (its trace), in order.
// Prints the frames sent and taken, the answers dropped, and the frames taken
// that the sensor never sent (0 when the link holds).
//
//   bench_go_soak [--seconds S] [--pty] [--extra N] -- SIM-OPTIONS...
//   e.g. bench_go_soak --seconds 240 -- --stray 4,20
//        bench_go_soak --seconds 240 --extra 4 -- --extra 4 --split 36,15
// --extra N tells the comparison how many bytes follow each answer.
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "link/com232.h"
#include "link/trace.h"
#include "live/acquisition.h"
#include "sim_process.h"
#include "trace_frames.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

constexpr int kBenchComPort = 21;
constexpr uint16_t kDataCommand = 5;

bool gTimedOut = false; // the run ended by the link's time-out

} // namespace

int main(int argc, char** argv) {
    double seconds = 60.0;
    bool pty = false;
    int extra = 0;
    std::vector<std::string> simArgs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            for (++i; i < argc; ++i)
                simArgs.push_back(argv[i]);
            break;
        }
        if (std::strcmp(argv[i], "--pty") == 0)
            pty = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--extra") == 0 && i + 1 < argc)
            extra = std::atoi(argv[++i]);
    }
    if (!bench::LoadProgramPanels(argc, argv)) return 1;
    const std::string simTrace = bench::TempTracePath(), ourTrace = bench::TempTracePath();
    std::vector<std::string> args =
        pty ? std::vector<std::string>{"--pty"} : std::vector<std::string>{"--tcp", "0"};
    args.insert(args.end(), {"--trace", simTrace});
    args.insert(args.end(), simArgs.begin(), simArgs.end());
    sim::SimProcess sensor;
    if (sim::StartSimProcess(sim::SimProgramPath(argv[0]), args, &sensor) != 0) {
        std::fprintf(stderr, "korvex-sim did not start\n");
        return 1;
    }
    bench::OpenSensorLink(pty, sensor.firstLine.c_str(), sensor.tcpPort, kBenchComPort);
    OpenLinkTrace(ourTrace.c_str());
    LinkTimeoutReaction = [] { gTimedOut = true; };
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { RunFlag = 0; });
    stop.start(static_cast<int>(seconds * 1000));
    const double t0 = Timer();
    RunAcquisition();
    const double took = Timer() - t0;
    const char* endedBy = gTimedOut ? "a time-out" : "the end of the run";
    WaitProcessingEvents(0.1); // the last late piece into the sensor's trace
    CloseLinkTrace();
    CloseLink();
    sim::StopSimProcess(&sensor);

    const std::vector<TraceFrame> sent = SensorFrames(TraceFileLines(simTrace), extra, kDataCommand);
    const std::vector<std::string> ours = TraceFileLines(ourTrace);
    const std::vector<TraceFrame> taken = TakenFrames(ours, kDataCommand);
    const long strays = CountTraceLines(ours, "STRAY");
    const long foreign = CountForeignFrames(taken, sent);
    std::printf("GO over %s for %.0f s (ended by %s), sensor %s\n", pty ? "a pseudo-terminal" : "TCP", took,
                endedBy, [&] {
                    static std::string s;
                    for (const std::string& a : simArgs)
                        s += a + " ";
                    return s.c_str();
                }());
    std::printf(
        "  frames sent %zu, frames shown %zu, answers dropped %lu (STRAY lines %ld), foreign frames %ld\n",
        sent.size(), taken.size(), static_cast<unsigned long>(DroppedAnswers), strays, foreign);
    unlink(simTrace.c_str());
    unlink(ourTrace.c_str());
    return foreign == 0 ? 0 : 3;
}
