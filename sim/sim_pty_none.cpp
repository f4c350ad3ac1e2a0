// SPDX-License-Identifier: GPL-3.0-or-later
// No pseudo-terminals here: the simulated sensor serves TCP only.
#include "sim_pty.h"

namespace sim {

bool PtyOpen(int, int*, int*, char* path, size_t pathSize) {
    if (pathSize > 0) path[0] = '\0';
    return false;
}

long PtyRead(int, char*, size_t) {
    return -1;
}

long PtyWrite(int, const char*, size_t) {
    return -1;
}

void PtySetBaud(int, int) {}

void PtyClose(int) {}

} // namespace sim
