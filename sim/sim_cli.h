// SPDX-License-Identifier: GPL-3.0-or-later
// Command line of korvex-sim, parsed here so that tests can check it.
#pragma once

#include "sim_sensor.h"

#include <string>

namespace sim {

struct SimCommandLine {
    SimOptions options;
    int tcpPort = -1; // --tcp PORT (0: pick one)
    bool pty = false; // --pty
    bool help = false;
};

// Returns 0, or -1 with a message in *error.
int ParseSimCommandLine(int argc, const char* const* argv, SimCommandLine* out, std::string* error);
const char* SimUsage();

} // namespace sim
