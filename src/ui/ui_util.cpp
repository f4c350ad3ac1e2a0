// Time, dates, paths and the shift of the chart buffers.
#include "ui/ui_internal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <chrono>
#include <cstring>
#include <thread>

constexpr size_t kDateSize = 16; // room for "MM-DD-YYYY"
constexpr size_t kTimeSize = 16; // room for "HH:MM:SS"

double Timer() {
    static const auto t0 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const char* DateStr() {
    static char buf[kDateSize];
    const QDate d = QDate::currentDate();
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month() % 100, d.day() % 100, d.year() % 10000);
    return buf;
}

const char* TimeStr() {
    static char buf[kTimeSize];
    const QTime t = QTime::currentTime();
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour() % 100, t.minute() % 100, t.second() % 100);
    return buf;
}

// A test may put the program's directory elsewhere (UiTest_SetProjectDir).
static char gProjectDirOverride[kTextSize * 4];

void UiTest_SetProjectDir(const char* dir) {
    CopyText(gProjectDirOverride, sizeof gProjectDirOverride, dir ? dir : "");
}

// A folder path that does not fit is refused: a cut path would be another folder.
static int CopyPathOut(char* dir, size_t size, const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    if (static_cast<size_t>(utf8.size()) >= size) {
        dir[0] = '\0';
        return UIE_BAD_INDEX;
    }
    CopyText(dir, size, utf8.constData());
    return 0;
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
    if (QCoreApplication::instance() == nullptr) {
        dir[0] = '\0';
        return UIE_FILE_NOT_FOUND; // only the application knows where its executable is
    }
    return CopyPathOut(dir, size, QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

// The program's own folder when a file can be made there; otherwise, as in an
// installed package, the per-user application data folder, made when missing.
int GetDataDir(char* dir, size_t size) {
    int result = GetProjectDir(dir, size);
    if (result < 0) return result;
    QTemporaryFile probe(QDir(QString::fromUtf8(dir)).filePath("write-probe-XXXXXX"));
    if (probe.open()) return 0;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) {
        dir[0] = '\0';
        return UIE_FILE_NOT_FOUND;
    }
    return CopyPathOut(dir, size, QDir::toNativeSeparators(data));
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
