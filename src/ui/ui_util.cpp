// Time, dates, paths and the shift of the chart buffers.
#include "ui/ui_base.h"

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

constexpr size_t kDateSize = 16; // room for "MM-DD-YYYY"
constexpr size_t kTimeSize = 16; // room for "HH:MM:SS"

double Timer() {
    static const auto t0 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

static std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

const char* DateStr() {
    static char buf[kDateSize];
    std::tm tm = LocalNow();
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", (tm.tm_mon + 1) % 100, tm.tm_mday % 100,
                  (tm.tm_year + 1900) % 10000);
    return buf;
}

const char* TimeStr() {
    static char buf[kTimeSize];
    std::tm tm = LocalNow();
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour % 100, tm.tm_min % 100, tm.tm_sec % 100);
    return buf;
}

void CopyText(char* dst, size_t size, const char* src) {
    if (dst == nullptr || size == 0) {
        return;
    }
    if (src == nullptr) {
        dst[0] = '\0';
        return;
    }
    size_t n = std::strlen(src);
    if (n >= size) {
        n = size - 1;
        // do not cut a multi-byte character in half
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) {
            n--;
        }
    }
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// A test may put the program's directory elsewhere (UiTest_SetProjectDir).
static char gProjectDirOverride[kTextSize * 4];

void UiTest_SetProjectDir(const char* dir) {
    CopyText(gProjectDirOverride, sizeof gProjectDirOverride, dir ? dir : "");
}

int GetProjectDir(char* dir, size_t size) {
    if (dir == nullptr || size == 0) {
        return UIE_BAD_INDEX;
    }
    if (gProjectDirOverride[0] != '\0') {
        if (std::strlen(gProjectDirOverride) >= size) return UIE_BAD_INDEX;
        CopyText(dir, size, gProjectDirOverride);
        return 0;
    }
    char path[kTextSize * 4] = {0};
    if (QCoreApplication::instance() != nullptr) {
        CopyText(path, sizeof path, QCoreApplication::applicationDirPath().toUtf8().constData());
    } else {
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) {
            dir[0] = '\0';
            return UIE_FILE_NOT_FOUND;
        }
        path[n] = '\0';
        char* slash = std::strrchr(path, '/');
        if (slash != nullptr) {
            *slash = '\0';
        }
    }
    if (std::strlen(path) >= size) {
        dir[0] = '\0';
        return UIE_BAD_INDEX; // a cut directory would be another directory
    }
    CopyText(dir, size, path);
    return 0;
}

void Sleep(int milliseconds) {
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

void Delay(double seconds) {
    if (seconds > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

void JoinPath(char* out, size_t size, const char* dir, const char* name) {
    if (out == nullptr || size == 0) {
        return;
    }
    const char* d = dir != nullptr ? dir : "";
    const char* n = name != nullptr ? name : "";
    size_t dl = std::strlen(d);
    bool needSep = dl > 0 && d[dl - 1] != '/' && d[dl - 1] != '\\' && n[0] != '\0';
    char sep[2] = {needSep ? PathSeparator() : '\0', '\0'};
    std::snprintf(out, size, "%s%s%s", d, sep, n);
}

int Shift(const double* in, int n, int shiftBy, double* out) {
    if (in == nullptr || out == nullptr || n < 0) {
        return UIE_BAD_INDEX;
    }
    if (shiftBy >= n || -shiftBy >= n) {
        for (int i = 0; i < n; i++) {
            out[i] = 0.0;
        }
        return 0;
    }
    // memmove keeps it right when in and out are the same array
    if (shiftBy >= 0) {
        std::memmove(out + shiftBy, in, sizeof(double) * static_cast<size_t>(n - shiftBy));
        for (int i = 0; i < shiftBy; i++) {
            out[i] = 0.0;
        }
    } else {
        int s = -shiftBy;
        std::memmove(out, in + s, sizeof(double) * static_cast<size_t>(n - s));
        for (int i = n - s; i < n; i++) {
            out[i] = 0.0;
        }
    }
    return 0;
}
