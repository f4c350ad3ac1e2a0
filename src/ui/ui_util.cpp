// SPDX-License-Identifier: GPL-3.0-or-later
// Time, dates, paths and the shift of the chart buffers.
#include "ui/ui_base.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#endif

constexpr size_t kDateSize = 16;        // room for "MM-DD-YYYY"
constexpr size_t kTimeSize = 16;        // room for "HH:MM:SS"
constexpr int kLockAttempts = 3;        // a stale lock removed, then taken; another start may be quicker
constexpr qint64 kZoneRecheckMs = 1000; // the time zone's offset is read again at least this often
constexpr qint64 kUnreadableLockAgeMs = 5000; // a lock naming no process this old is no start in progress

double Timer() {
    static const auto t0 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A test may run the clock from a start of its own, a step further at each reading.
static long long gClockStart = 0; // seconds since 1970, 0: the real clock
static int gClockStepS = 0;
static long gClockReadings = 0;

void UiTest_SetClock(long long startEpochS, int stepS) {
    gClockStart = startEpochS;
    gClockStepS = stepS;
    gClockReadings = 0;
}

// The local time from the UTC clock and the zone's offset. The offset is read
// anew at least once a second and at the zone's next change of offset (the
// clock change): read at every stamp, it costs the C library a look at the
// zone file each time, a live stream of frames a hundred a second.
static QDateTime LocalNowFromClock() {
    static qint64 offsetFromMs = 0, offsetUntilMs = 0; // the offset holds in [from, until)
    static int offsetS = 0;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 ms = utc.toMSecsSinceEpoch();
    if (ms >= offsetFromMs && ms < offsetUntilMs) return utc.toOffsetFromUtc(offsetS);
    const QDateTime local = utc.toLocalTime();
    offsetS = local.offsetFromUtc();
    offsetFromMs = ms;
    offsetUntilMs = ms + kZoneRecheckMs;
    const QTimeZone::OffsetData next = QTimeZone::systemTimeZone().nextTransition(utc);
    if (next.atUtc.isValid()) offsetUntilMs = std::min(offsetUntilMs, next.atUtc.toMSecsSinceEpoch());
    return local;
}

static QDateTime LocalNow() {
    if (gClockStart != 0)
        return QDateTime::fromSecsSinceEpoch(gClockStart +
                                             static_cast<long long>(gClockStepS) * gClockReadings++);
    return LocalNowFromClock();
}

QDateTime ClockNow() {
    return LocalNow();
}

static void FormatDate(char* buf, size_t size, const QDateTime& t) {
    const QDate d = t.date();
    std::snprintf(buf, size, "%02d-%02d-%04d", d.month() % 100, d.day() % 100, d.year() % 10000);
}

static void FormatTime(char* buf, size_t size, const QDateTime& t) {
    const QTime c = t.time();
    std::snprintf(buf, size, "%02d:%02d:%02d", c.hour() % 100, c.minute() % 100, c.second() % 100);
}

void IsoTimeStamp(char* stamp, size_t stampSize, char* day, size_t daySize) {
    const QDateTime now = LocalNow();
    // The offset is written out, "+00:00" too: ISO dates of Qt write "Z" for UTC.
    const int offsetS = now.offsetFromUtc();
    const int offsetMin = (offsetS < 0 ? -offsetS : offsetS) / 60;
    std::snprintf(stamp, stampSize, "%s%c%02d:%02d",
                  now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8().constData(),
                  offsetS < 0 ? '-' : '+', offsetMin / 60, offsetMin % 60);
    std::snprintf(day, daySize, "%s", now.toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData());
}

const char* DateStr() {
    static char buf[kDateSize];
    FormatDate(buf, sizeof buf, LocalNow());
    return buf;
}

const char* TimeStr() {
    static char buf[kTimeSize];
    FormatTime(buf, sizeof buf, LocalNow());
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

void DateTimeStr(char* date, size_t dateSize, char* time, size_t timeSize) {
    const QDateTime now = LocalNow();
    if (date != nullptr && dateSize > 0) FormatDate(date, dateSize, now);
    if (time != nullptr && timeSize > 0) FormatTime(time, timeSize, now);
}

void IsoTimeStr(char* buf, size_t size) {
    if (buf == nullptr || size == 0) return;
    const QDateTime now = LocalNow();
    // Qt 6.4 writes no offset for a local time: the time with its offset from UTC
    // is the one that names the hour the autumn clock change repeats.
    QByteArray text = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODateWithMs).toLatin1();
    // the offset always in digits, UTC too: every stamp has the same width
    if (text.endsWith('Z')) text.replace(text.size() - 1, 1, "+00:00");
    CopyText(buf, size, text.constData());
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

// 1 while process pid runs: a process that ended, or whose number another
// program now has (numbers are reused, on Windows soon), is gone.
static bool ProcessRuns(qint64 pid, const QString& application) {
    if (pid <= 0) return false;
#ifdef _WIN32
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr) return GetLastError() == ERROR_ACCESS_DENIED; // runs, but not ours to ask
    DWORD code = 0;
    wchar_t image[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool runs = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    const bool named = QueryFullProcessImageNameW(h, 0, image, &length);
    CloseHandle(h);
    if (!runs) return false;
    return !named || application.isEmpty() ||
           QFileInfo(QString::fromWCharArray(image, static_cast<int>(length))).completeBaseName() ==
               application;
#else
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    // the program behind the number, where the system tells it
    const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
    const QString target = exe.symLinkTarget();
    return target.isEmpty() || application.isEmpty() || QFileInfo(target).fileName() == application;
#endif
}

int LockInstance(const char* dir, const char* name, long long* holder) {
    if (holder != nullptr) *holder = 0;
    // Held until the process ends, whose static destruction removes the file; a process
    // that crashed leaves it behind, and the next start finds its process gone.
    static std::unique_ptr<QLockFile> held;
    if (held) return 1;
    const QString path = QDir(QString::fromUtf8(dir)).filePath(QString::fromUtf8(name));
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0); // only a lock whose process is gone is stale, however old
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (lock->tryLock(0)) {
            held = std::move(lock);
            return 1;
        }
        if (lock->error() != QLockFile::LockFailedError) return UIE_FILE_NOT_FOUND; // cannot be made
        // Qt takes over a stale lock only when it can make a lock of its own for the
        // removal: on a full disk it cannot, and a lock whose process is gone stays.
        // Such a lock, and one that names no process (a start that died while it
        // wrote it), is removed here and the lock taken again.
        qint64 pid = 0;
        QString host, application;
        const bool known = lock->getLockInfo(&pid, &host, &application);
        const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
        const qint64 ageMs = QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime());
        const bool stale = known ? here && !ProcessRuns(pid, application) : ageMs > kUnreadableLockAgeMs;
        if (!stale) {
            if (holder != nullptr) *holder = known ? pid : 0;
            return 0;
        }
        if (!lock->removeStaleLockFile()) return UIE_FILE_NOT_FOUND;
    }
    return UIE_FILE_NOT_FOUND;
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

int JoinPath(char* out, size_t size, const char* dir, const char* name) {
    if (out == nullptr || size == 0) {
        return 0;
    }
    const char* d = dir != nullptr ? dir : "";
    const char* n = name != nullptr ? name : "";
    size_t dl = std::strlen(d);
    bool needSep = dl > 0 && d[dl - 1] != '/' && d[dl - 1] != '\\' && n[0] != '\0';
    char sep[2] = {needSep ? PathSeparator() : '\0', '\0'};
    const int length = std::snprintf(out, size, "%s%s%s", d, sep, n);
    if (length < 0 || static_cast<size_t>(length) >= size) {
        out[0] = '\0';
        return 0;
    }
    return 1;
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
