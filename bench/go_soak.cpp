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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "link/com232.h"
#include "link/trace.h"
#include "live/acquisition.h"
#include "sim_process.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

constexpr int kBenchComPort = 21;
constexpr uint16_t kBaud115200 = 4;
constexpr size_t kFrameLen = 36;
constexpr int kDataCommand = 5;

using Frame = std::vector<unsigned char>;

bool gTimedOut = false; // the run ended by the link's time-out

// Kind, command and bytes of one trace line of either side.
bool ParseLine(const std::string& line, std::string* kind, int* command, Frame* bytes) {
    std::istringstream in(line);
    std::string time, cmd;
    if (!(in >> time >> *kind >> cmd >> *command) || cmd != "cmd") return false;
    bytes->clear();
    std::string token;
    while (in >> token) {
        unsigned v = 0;
        if (token.size() != 2 || std::sscanf(token.c_str(), "%2X", &v) != 1) break;
        bytes->push_back(static_cast<unsigned char>(v));
    }
    return true;
}

// Data frames in a trace: the sensor's (answers, streamed frames, pieces
// joined) or the program's (whole answers), and the program's STRAY lines.
void ReadFrames(const std::string& path, bool sensor, int extra, std::vector<Frame>* frames, long* strays) {
    std::ifstream in(path);
    std::string line, kind;
    Frame bytes, pieces;
    int command = 0;
    while (std::getline(in, line)) {
        if (!ParseLine(line, &kind, &command, &bytes)) continue;
        if (kind == "STRAY" && strays != nullptr) ++*strays;
        if (command != kDataCommand) continue;
        if ((kind == "ANSWER" || kind == "STREAM") &&
            (sensor ? bytes.size() >= kFrameLen : bytes.size() == kFrameLen))
            frames->emplace_back(bytes.begin(), bytes.begin() + kFrameLen);
        if (sensor && kind == "PIECE") {
            pieces.insert(pieces.end(), bytes.begin(), bytes.end());
            while (pieces.size() >= kFrameLen + static_cast<size_t>(extra)) {
                frames->emplace_back(pieces.begin(), pieces.begin() + kFrameLen);
                pieces.erase(pieces.begin(), pieces.begin() + static_cast<long>(kFrameLen) + extra);
            }
        }
    }
}

// Taken frames that are not the next sent frames in order.
long Foreign(const std::vector<Frame>& taken, const std::vector<Frame>& sent) {
    long foreign = 0;
    size_t next = 0;
    for (const Frame& t : taken) {
        size_t j = next;
        while (j < sent.size() && sent[j] != t)
            ++j;
        if (j == sent.size())
            ++foreign;
        else
            next = j + 1;
    }
    return foreign;
}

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
    if (pty) {
        LinkKind = kLinkKindRs232;
        ComPort = kBenchComPort;
        BaudCode = kBaud115200;
        SetComPortDevice(kBenchComPort, sensor.firstLine.c_str());
        OpenSerialPort();
    } else {
        LinkKind = kLinkKindTcp;
        std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
        TcpPort = sensor.tcpPort;
        ConnectTcp();
    }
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

    std::vector<Frame> sent, taken;
    long strays = 0;
    ReadFrames(simTrace, true, extra, &sent, nullptr);
    ReadFrames(ourTrace, false, extra, &taken, &strays);
    std::printf("GO over %s for %.0f s (ended by %s), sensor %s\n", pty ? "a pseudo-terminal" : "TCP", took,
                endedBy, [&] {
                    static std::string s;
                    for (const std::string& a : simArgs)
                        s += a + " ";
                    return s.c_str();
                }());
    std::printf(
        "  frames sent %zu, frames shown %zu, answers dropped %lu (STRAY lines %ld), foreign frames %ld\n",
        sent.size(), taken.size(), static_cast<unsigned long>(DroppedAnswers), strays, Foreign(taken, sent));
    unlink(simTrace.c_str());
    unlink(ourTrace.c_str());
    return Foreign(taken, sent) == 0 ? 0 : 3;
}
