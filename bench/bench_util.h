// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the end-to-end benchmarks: clocks, the bare client process,
// the simulated sensor's trace, and the median/min/max of paired runs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "link/com232.h"
#include "shell/connectpanel.h"
#include "shell/startup.h"
#include "ui/panels.h"
#include "ui/rs232.h"
#include "ui/tcp.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace bench {

// The program's panels from the resource file beside the benchmark: in a real
// window when a display is present, else offscreen. False (and said) on failure.
inline bool LoadProgramPanels(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InitUserInterface(argc, argv);
    char dir[260] = "";
    GetProjectDir(dir, sizeof dir);
    char uir[300];
    JoinPath(uir, sizeof uir, dir, kResourceFile);
    if (LoadAllPanels(uir) >= 0) return true;
    std::fprintf(stderr, "cannot load %s\n", uir);
    return false;
}

// Opens the link to a simulated sensor: its pseudo-terminal behind COM port
// comPort at 115200 baud, or its TCP port on loopback. True when it is open.
constexpr uint16_t kSensorLinkBaudCode = 4;         // 115200 baud
constexpr int kProtocolRs232 = 0, kProtocolTcp = 1; // the PROTOCOL ring's values

inline bool OpenSensorLink(bool pty, const char* ptyPath, int tcpPort, int comPort) {
    if (pty) {
        LinkKind = kLinkKindRs232;
        ComPort = static_cast<uint16_t>(comPort);
        BaudCode = kSensorLinkBaudCode;
        SetComPortDevice(comPort, ptyPath);
        OpenSerialPort();
        return OpenResult >= 0;
    }
    LinkKind = kLinkKindTcp;
    std::snprintf(ServerName, sizeof ServerName, "127.0.0.1");
    TcpPort = tcpPort;
    ConnectTcp();
    return TcpConnected == 1;
}

// As the operator does it: the interface fields, then TRY TO CONNECT (which
// identifies the sensor and reads its parameters into the panels).
inline bool ConnectLinkAsOperator(bool pty, const char* ptyPath, int tcpPort, int comPort) {
    if (pty) {
        SetComPortDevice(comPort, ptyPath);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, kProtocolRs232);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_COMPORT, comPort);
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_BAUDRATE, kSensorLinkBaudCode);
    } else {
        UiTest_UserSetValue(hINTERFACEP, INTERFACEP_PROTOCOL, kProtocolTcp);
        SetCtrlVal(hINTERFACEP, INTERFACEP_SERVER, "127.0.0.1");
        SetCtrlVal(hINTERFACEP, INTERFACEP_PORT, std::to_string(tcpPort).c_str());
    }
    UiTest_Commit(hINTERFACEP, INTERFACEP_TRYCONNECT);
    return LinkOk == 1;
}

inline void CloseSensorLink(bool pty, int comPort) {
    if (pty) {
        CloseCom(comPort);
    } else if (TcpConnected == 1) {
        DisconnectFromTCPServer(TcpHandle);
        TcpConnected = 0;
    }
}

// Processor time of this whole process, seconds.
inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Times the calling thread went to sleep and was woken again.
inline long ThreadWakeups() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

struct Spread {
    double median, min, max;
};

inline Spread SpreadOf(std::vector<double> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    return {median, v.front(), v.back()};
}

inline void PrintSpread(const char* what, const std::vector<double>& v, const char* unit) {
    const Spread s = SpreadOf(v);
    std::printf("  %-44s median %8.3f%s  (min %.3f, max %.3f, %zu runs)\n", what, s.median, unit, s.min,
                s.max, v.size());
}

// A program beside this benchmark (korvex-raw-client, korvex-sim).
inline std::string Beside(const char* argv0, const char* name) {
    std::string dir(argv0);
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? std::string(".") : dir.substr(0, slash);
    return dir + "/" + name;
}

// Runs a command and returns what it printed (empty when it failed).
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f))
        out += buf;
    if (pclose(f) != 0) out.clear();
    return out;
}

inline std::string Hex(const unsigned char* bytes, int n) {
    std::string s;
    char two[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        s += two;
    }
    return s;
}

struct TraceLine {
    double timeS;
    bool request; // else an answer
};

// Requests and answers of a korvex-sim trace file, in order.
inline std::vector<TraceLine> ReadTrace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        const bool request = line.find(" REQUEST ") != std::string::npos;
        const bool answer = line.find(" ANSWER ") != std::string::npos;
        if (request || answer) lines.push_back({std::atof(line.c_str()), request});
    }
    return lines;
}

// Data answers (command 5) the sensor has sent so far.
inline long DataAnswers(const std::string& path) {
    std::ifstream f(path);
    std::string line;
    long n = 0;
    while (std::getline(f, line))
        if (line.find("ANSWER") != std::string::npos && line.find("cmd   5 ") != std::string::npos) ++n;
    return n;
}

// A fresh, empty file for a trace.
inline std::string TempTracePath() {
    char path[] = "/tmp/korvex-bench-trace-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    return path;
}

} // namespace bench
