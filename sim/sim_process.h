// SPDX-License-Identifier: GPL-3.0-or-later
// Starting korvex-sim as a separate process (for tests and benchmarks that
// want the sensor outside their own event loop).
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

struct SimProcess {
    pid_t pid = -1;
    std::string firstLine; // the pty path (--pty) or "tcp 127.0.0.1 PORT" (--tcp only)
    std::string tcpLine;   // "tcp 127.0.0.1 PORT" when --tcp was given
    int tcpPort = -1;
};

// Starts program (e.g. "<bin>/korvex-sim") with args and reads its start lines
// from stdout (waiting at most timeoutS). Returns 0, or -1 (process stopped).
int StartSimProcess(const std::string& program, const std::vector<std::string>& args, SimProcess* out,
                    double timeoutS = 5.0);
// Ends the process (SIGTERM) and reaps it.
void StopSimProcess(SimProcess* p);
// Where korvex-sim is: $KORVEX_BIN_DIR/korvex-sim, else beside argv0.
std::string SimProgramPath(const char* argv0);

} // namespace sim
