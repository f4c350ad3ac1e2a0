// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr int kMsPerSecond = 1000;

// Reads one line from fd within timeoutMs; false on end of file or time-out.
bool ReadLine(int fd, std::string* line, int timeoutMs) {
    line->clear();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return true;
        *line += c;
    }
}

} // namespace

int StartSimProcess(const std::string& program, const std::vector<std::string>& args, SimProcess* out,
                    double timeoutS) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFd[0]);
        ::close(pipeFd[1]);
        return -1;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // the simulator ends with whoever started it
        ::dup2(pipeFd[1], STDOUT_FILENO);
        ::close(pipeFd[0]);
        ::close(pipeFd[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFd[1]);
    out->pid = pid;
    bool wantPty = false, wantTcp = false;
    for (const std::string& a : args) {
        wantPty |= a == "--pty";
        wantTcp |= a == "--tcp";
    }
    const int timeoutMs = static_cast<int>(timeoutS * kMsPerSecond);
    bool ok = true;
    std::string line;
    if (wantPty) {
        ok = ReadLine(pipeFd[0], &line, timeoutMs);
        out->firstLine = line;
    }
    if (ok && wantTcp) {
        ok = ReadLine(pipeFd[0], &line, timeoutMs);
        if (!wantPty) out->firstLine = line;
        out->tcpLine = line;
        const char* space = std::strrchr(line.c_str(), ' ');
        out->tcpPort = space ? std::atoi(space + 1) : -1;
    }
    ::close(pipeFd[0]); // the simulator prints nothing more
    if (!ok) {
        StopSimProcess(out);
        return -1;
    }
    return 0;
}

void StopSimProcess(SimProcess* p) {
    if (p->pid <= 0) return;
    ::kill(p->pid, SIGTERM);
    int status = 0;
    while (::waitpid(p->pid, &status, 0) < 0 && errno == EINTR) {
    }
    p->pid = -1;
}

std::string SimProgramPath(const char* argv0) {
    const char* bin = std::getenv("KORVEX_BIN_DIR");
    if (bin && *bin) return std::string(bin) + "/korvex-sim";
    std::string self = argv0 ? argv0 : "";
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/korvex-sim";
}

} // namespace sim
