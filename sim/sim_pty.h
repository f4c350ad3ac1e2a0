// SPDX-License-Identifier: GPL-3.0-or-later
// The serial side of the simulated sensor: a pseudo-terminal where the system has
// one (sim_pty_posix.cpp), nothing elsewhere (sim_pty_none.cpp).
#pragma once

#include <cstddef>

namespace sim {

// Opens a raw pseudo-terminal at the rate of a baud code, its master not blocking;
// path receives the slave's name. False where there is none.
bool PtyOpen(int baudCode, int* master, int* slave, char* path, size_t pathSize);
// Bytes read from the master; 0 when nothing is there now; -1 when the line is gone.
long PtyRead(int master, char* buf, size_t size);
// Bytes written to the master; -1 when the line takes no more.
long PtyWrite(int master, const char* bytes, size_t size);
// Changes the line rate after a baud-rate change (nominal on a pseudo-terminal).
void PtySetBaud(int slave, int baudCode);
void PtyClose(int fd);

} // namespace sim
