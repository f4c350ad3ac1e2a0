// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_pty.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

speed_t SpeedOfBaudCode(int code) {
    switch (code) {
    case 0:
        return B9600;
    case 2:
        return B38400;
    case 3:
        return B57600;
    case 4:
        return B115200;
    default:
        return B19200;
    }
}

} // namespace

bool PtyOpen(int baudCode, int* master, int* slave, char* path, size_t pathSize) {
    char name[256] = {0};
    if (::openpty(master, slave, name, nullptr, nullptr) != 0) return false;
    std::snprintf(path, pathSize, "%s", name);
    // The slave starts in cooked mode with echo; a serial line is raw.
    termios tio;
    if (::tcgetattr(*slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, SpeedOfBaudCode(baudCode));
        ::tcsetattr(*slave, TCSANOW, &tio);
    }
    ::fcntl(*master, F_SETFL, ::fcntl(*master, F_GETFL) | O_NONBLOCK);
    return true;
}

long PtyRead(int master, char* buf, size_t size) {
    const ssize_t n = ::read(master, buf, size);
    if (n > 0) return static_cast<long>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
}

long PtyWrite(int master, const char* bytes, size_t size) {
    for (;;) {
        const ssize_t n = ::write(master, bytes, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR) return -1;
    }
}

void PtySetBaud(int slave, int baudCode) {
    termios tio;
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfsetspeed(&tio, SpeedOfBaudCode(baudCode));
        ::tcsetattr(slave, TCSADRAIN, &tio);
    }
}

void PtyClose(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace sim
