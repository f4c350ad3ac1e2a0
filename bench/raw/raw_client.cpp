// SPDX-License-Identifier: GPL-3.0-or-later
// A bare client of the sensor, the baseline of the benchmarks: plain sockets or
// termios, no Qt and nothing of the program. It writes the frames it is given
// and reads each 36-byte answer.
//
//   korvex-raw-client --tcp PORT | --pty PATH  --go SECONDS  --request HEX
//       request, answer, 10 ms sleep, for SECONDS; prints
//       "frames N seconds S cpu C"
//   korvex-raw-client --tcp PORT | --pty PATH  --rounds R  --frames FILE
//       R rounds of every frame of FILE (36 bytes each), one exchange after the
//       other; prints "round MS" per round and then "cpu C"
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kFrameBytes = 36;
constexpr int kAnswerTimeoutMs = 3000;
constexpr long kCyclePauseNs = 10 * 1000 * 1000; // 10 ms between GO requests
constexpr int kMaxFrames = 256;

double Now(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

int OpenTcp(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

int OpenPty(const char* path) {
    const int fd = open(path, O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIOFLUSH);
    return fd;
}

bool Exchange(int fd, const unsigned char* request) {
    if (write(fd, request, kFrameBytes) != kFrameBytes) return false;
    unsigned char answer[kFrameBytes];
    int got = 0;
    while (got < kFrameBytes) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kAnswerTimeoutMs) <= 0) return false;
        const ssize_t n = read(fd, answer + got, static_cast<size_t>(kFrameBytes - got));
        if (n <= 0) return false;
        got += static_cast<int>(n);
    }
    return true;
}

bool ParseHex(const char* hex, unsigned char* out) {
    if (std::strlen(hex) != 2 * kFrameBytes) return false;
    for (int i = 0; i < kFrameBytes; ++i) {
        char byte[3] = {hex[2 * i], hex[2 * i + 1], 0};
        out[i] = static_cast<unsigned char>(std::strtoul(byte, nullptr, 16));
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int port = -1;
    const char* pty = nullptr;
    const char* request = nullptr;
    const char* framesPath = nullptr;
    double seconds = 0;
    int rounds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--tcp"))
            port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--pty"))
            pty = argv[i + 1];
        else if (!std::strcmp(argv[i], "--go"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--request"))
            request = argv[i + 1];
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--frames"))
            framesPath = argv[i + 1];
    }
    const int fd = pty ? OpenPty(pty) : OpenTcp(port);
    if (fd < 0) {
        std::fprintf(stderr, "raw client: cannot open the link: %s\n", std::strerror(errno));
        return 1;
    }
    if (seconds > 0) {
        unsigned char frame[kFrameBytes];
        if (!request || !ParseHex(request, frame)) {
            std::fprintf(stderr, "raw client: --request needs %d hex bytes\n", kFrameBytes);
            return 1;
        }
        const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID), t0 = Now(CLOCK_MONOTONIC);
        long frames = 0;
        while (Now(CLOCK_MONOTONIC) - t0 < seconds) {
            if (!Exchange(fd, frame)) break;
            ++frames;
            const timespec pause{0, kCyclePauseNs};
            nanosleep(&pause, nullptr);
        }
        std::printf("frames %ld seconds %.6f cpu %.6f\n", frames, Now(CLOCK_MONOTONIC) - t0,
                    Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
        return 0;
    }
    static unsigned char frames[kMaxFrames][kFrameBytes];
    int count = 0;
    if (FILE* f = framesPath ? std::fopen(framesPath, "rb") : nullptr) {
        while (count < kMaxFrames && std::fread(frames[count], kFrameBytes, 1, f) == 1)
            ++count;
        std::fclose(f);
    }
    if (count == 0 || rounds <= 0) {
        std::fprintf(stderr, "raw client: give --go SECONDS --request HEX, or --rounds R --frames FILE\n");
        return 1;
    }
    const double cpu0 = Now(CLOCK_PROCESS_CPUTIME_ID);
    for (int r = 0; r < rounds; ++r) {
        const double t0 = Now(CLOCK_MONOTONIC);
        for (int i = 0; i < count; ++i)
            if (!Exchange(fd, frames[i])) {
                std::fprintf(stderr, "raw client: no answer to frame %d\n", i);
                return 1;
            }
        std::printf("round %.4f\n", 1000.0 * (Now(CLOCK_MONOTONIC) - t0));
    }
    std::printf("cpu %.6f\n", Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
    close(fd);
    return 0;
}
