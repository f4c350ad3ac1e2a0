// SPDX-License-Identifier: GPL-3.0-or-later
// The instance lock: one running copy per folder. A lock is held for the rest
// of a process, so each start here is a child process of its own.
#include "ui_fixture.h"

#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kLockName = "Test.lock";
constexpr int kOldS = 60; // older than the 30 s after which Qt by itself takes a lock as stale

struct LockAnswer {
    int taken = -99;
    long long holder = -1;
};

// A start in a child process: what LockInstance answered. fullDisk: no file of the
// child can grow (a write fails at once, as on a full disk).
LockAnswer StartInChild(const std::string& dir, bool fullDisk) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (fullDisk) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit r;
            ::getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        LockAnswer a;
        a.taken = LockInstance(dir.c_str(), kLockName, &a.holder);
        (void)!::write(fds[1], &a, sizeof a);
        ::_exit(0); // the lock stays behind, as a program that crashed leaves it
    }
    ::close(fds[1]);
    LockAnswer a;
    (void)!::read(fds[0], &a, sizeof a);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0); // reaped: its number names no process now
    return a;
}

// A running process of this program, until Release.
class Running {
  public:
    Running() {
        if (::pipe(hold_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(hold_[1]);
            char c;
            (void)!::read(hold_[0], &c, 1); // until the test lets go
            ::_exit(0);
        }
        ::close(hold_[0]);
    }
    ~Running() { Release(); }
    void Release() {
        if (pid_ <= 0) return;
        ::close(hold_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = 0;
    int hold_[2] = {-1, -1};
};

// The lock file names another process: what a program left that runs on
// (the system's own lock on the file is gone, as on a network folder).
void NameInLock(const std::string& path, pid_t pid) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[512];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        text.assign(buf, n);
        std::fclose(f);
    }
    text = std::to_string(pid) + text.substr(text.find('\n'));
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

void MakeOld(const std::string& path) {
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= kOldS;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace

// A lock held by a running program stops every other start, however old the
// lock and whether or not the disk is full; a lock whose program is gone never
// does: a start takes it over, and on a full disk, where no lock can be made,
// says that instead of naming a program that no longer runs.
TEST(InstanceLock, OnlyARunningHolderStopsAStart) {
    QTemporaryDir tmp;
    const std::string dir = tmp.path().toStdString();
    const std::string lock = dir + "/" + kLockName;
    ASSERT_EQ(StartInChild(dir, false).taken, 1);
    Running first;
    NameInLock(lock, first.Pid());
    MakeOld(lock);
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full disk" : "disk with room");
        const LockAnswer a = StartInChild(dir, full);
        EXPECT_EQ(a.taken, 0);
        EXPECT_EQ(a.holder, first.Pid());
    }
    first.Release(); // its lock stays, its process is gone
    const LockAnswer onFull = StartInChild(dir, true);
    EXPECT_LT(onFull.taken, 0) << "no lock can be made there, and none is held";
    EXPECT_EQ(onFull.holder, 0);
    EXPECT_EQ(StartInChild(dir, false).taken, 1) << "taken over";

    // a lock that names no process (a start that died while writing it), when old
    ::unlink(lock.c_str());
    ::close(::open(lock.c_str(), O_WRONLY | O_CREAT, 0644));
    MakeOld(lock);
    EXPECT_EQ(StartInChild(dir, false).taken, 1);
}
