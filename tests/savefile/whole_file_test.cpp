// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are replaced are replaced whole: a writer killed at any moment, or
// a write that fails part-way (a file-size limit), leaves the old file as it was
// and nothing beside it. The writers are the program's own (parameter file,
// calibration table, ComSettings.cfg, IPComboBox.cfg, Reconnect.cfg) run in a child process of
// this test program, and korvex get -o against the simulated sensor.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app_fixture.h"
#include "calib/calib_file.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/reconnect.h"
#include "params/paramfile.h"
#include "shell/connectpanel.h"
#include "ui/ui.h"

namespace {

constexpr char kWriterOption[] = "--write-forever"; // the child: KIND PATH
constexpr int kKills = 300;                         // kills per kind of file
constexpr int kMinKillSpreadUs = 6000; // kill points spread over this after the child is ready, at least,
constexpr int kWritesInSpread = 4;     // or over this many writes as long as they take here
constexpr int kStartMs = 10000;        // a child or the sensor is up within this
constexpr int kRunMs = 60000;

enum Kind { kParameters, kCalibTable, kComSettings, kServerHistory, kReconnect };
const char* const kKindNames[] = {"parameter file", "calibration table", "ComSettings.cfg", "IPComboBox.cfg",
                                  "Reconnect.cfg"};
const char* const kFileNames[] = {"Parameter.ini", "CalibData.cfg", "ComSettings.cfg", "IPComboBox.cfg",
                                  "Reconnect.cfg"};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes version 0 or 1 of the kind's file at path with the program's writer;
// the two differ in every line. Returns the writer's result (negative: failed).
int WriteVersion(int kind, const char* path, int version) {
    switch (kind) {
    case kParameters:
        for (int i = 0; i < ParameterBlockWords; ++i)
            ParameterBlock[i] = static_cast<uint16_t>(version ? 60000 - 7 * i : 3 * i + 1);
        return WriteParameterFile(path);
    case kCalibTable: {
        double cells[kCalibRows][kCalibColumns];
        for (int r = 0; r < kCalibRows; ++r)
            for (int c = 0; c < kCalibColumns; ++c)
                cells[r][c] = version ? r * 40.1 + c : -1.0 - r;
        return WriteCalibTableFile(path, cells);
    }
    case kComSettings:
        std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s", path);
        LinkKind = static_cast<uint16_t>(version);
        ComPort = version ? 12 : 3;
        BaudCode = version ? 4 : 1;
        std::snprintf(ServerName, sizeof ServerName, "%s",
                      version ? std::string(200, 's').c_str() : "sensor-7.plant.local");
        std::snprintf(PortText, sizeof PortText, "%s", version ? "10001" : "502");
        return WriteComSettingsFile();
    case kReconnect:
        std::snprintf(ReconnectSettingsPath, sizeof ReconnectSettingsPath, "%s", path);
        ReconnectEnabled = static_cast<uint16_t>(version);
        return SaveReconnectSetting() == 1 ? 0 : -1;
    default:
        std::snprintf(ServerHistoryPath, sizeof ServerHistoryPath, "%s", path);
        ServerHistoryCount = version ? kHistoryMaxItems : 3;
        for (int i = 0; i < ServerHistoryCount; ++i)
            std::snprintf(ServerHistory[i], sizeof ServerHistory[i], "%s-%d", version ? "line" : "plant", i);
        return WriteServerHistoryFile();
    }
}

// The child: says it is ready, then writes the two versions in turn until killed.
int WriteForever(const char* kindText, const char* path) {
    const int kind = std::atoi(kindText);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (int version = 1;; version = 1 - version)
        if (WriteVersion(kind, path, version) < 0) return 1;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(QString::fromStdString(dir))
             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        names.push_back(name.toStdString());
    return names;
}

// Lets the writer run for this long before the kill (the kill point, not a wait
// for something to happen); sleeping leaves the cores to the writer and to others.
void KillAfter(const QProcess& process, int microseconds) {
    timespec pause{microseconds / 1000000, (microseconds % 1000000) * 1000L};
    nanosleep(&pause, nullptr);
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
}

// A kill between the link of the finished temporary file and its rename leaves
// that file, whole, beside the old one: counted, never a fragment.
struct Outcome {
    int oldWhole = 0, newWhole = 0, lost = 0, wholeBeside = 0, fragmentBeside = 0;
};

std::string Figure(const char* what, const Outcome& o, int runs) {
    char text[320];
    std::snprintf(
        text, sizeof text,
        "%s: %d of %d kept whole (%d old, %d new), %d lost; beside it: %d whole temporary files, %d "
        "fragments",
        what, o.oldWhole + o.newWhole, runs, o.oldWhole, o.newWhole, o.lost, o.wholeBeside, o.fragmentBeside);
    return text;
}

// Counts (and takes away) what is in the folder besides the file.
void CountBeside(const QString& folder, const std::string& file, const std::string* whole, int wholeCount,
                 Outcome* o) {
    for (const std::string& name : Entries(folder.toStdString())) {
        if (name == file) continue;
        const QString path = folder + "/" + QString::fromStdString(name);
        const std::string bytes = ReadAll(path.toStdString());
        bool isWhole = false;
        for (int i = 0; i < wholeCount; ++i)
            isWhole = isWhole || bytes == whole[i];
        ++(isWhole ? o->wholeBeside : o->fragmentBeside);
        QFile::remove(path);
    }
}

// Lets files of this process grow to at most `bytes` while it lives, as a disk that
// fills up part-way through a write would; the write then fails instead of ending
// the process.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(long bytes) {
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit old_{};
    void (*previous_)(int) = SIG_DFL;
};

class WholeFile : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Folder()));
        kind_ = GetParam();
        target_ = Folder().toStdString() + "/" + kFileNames[kind_];
        const std::string scratch = dir_.path().toStdString() + "/version";
        for (int v = 0; v < 2; ++v) {
            ASSERT_EQ(WriteVersion(kind_, scratch.c_str(), v), 0);
            version_[v] = ReadAll(scratch);
        }
        ASSERT_NE(version_[0], version_[1]);
    }
    // The folder of the file: nothing else is ever in it.
    QString Folder() const { return dir_.path() + "/files"; }

    QTemporaryDir dir_;
    int kind_ = 0;
    std::string target_;
    std::string version_[2];
};

// 300 kills of a child that writes the file over and over: the file is a whole
// version every time, and no temporary file is left beside it.
TEST_P(WholeFile, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    // as long as a few writes take on this machine, its disk included
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kWritesInSpread; ++i)
        ASSERT_EQ(WriteVersion(kind_, target_.c_str(), i % 2), 0);
    const int spreadUs = std::max(kMinKillSpreadUs, static_cast<int>(clock.nsecsElapsed() / 1000));
    WriteAll(target_, version_[0]);
    Outcome o;
    for (int i = 0; i < kKills; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {kWriterOption, QString::number(kind_), QString::fromStdString(target_)});
        ASSERT_TRUE(child.waitForStarted(kStartMs));
        while (!child.canReadLine())
            ASSERT_TRUE(child.waitForReadyRead(kStartMs)) << "the writer did not start";
        KillAfter(child, (i * 7919) % spreadUs); // spread over the first writes
        ASSERT_TRUE(child.waitForFinished(kStartMs));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the writer ended by itself: it failed";

        const std::string now = ReadAll(target_);
        if (now == version_[0])
            ++o.oldWhole;
        else if (now == version_[1])
            ++o.newWhole;
        else
            ++o.lost;
        CountBeside(Folder(), kFileNames[kind_], version_, 2, &o);
        if (now != version_[0] && now != version_[1]) WriteAll(target_, version_[0]);
    }
    const std::string figure = Figure(kKindNames[kind_], o, kKills);
    std::printf("%s\n", figure.c_str());
    RecordProperty("kept", figure);
    EXPECT_EQ(o.lost, 0) << figure;
    EXPECT_EQ(o.fragmentBeside, 0) << figure;
    EXPECT_GT(o.newWhole, 0) << "no kill came after a whole write: " << figure;
}

// A write that fails at every byte of the new file (the disk full there): the old
// file stays as it was, the writer says it failed, and nothing is left beside it.
TEST_P(WholeFile, AWriteThatFailsAtAnyByteKeepsTheOldFile) {
    Outcome o;
    const long size = static_cast<long>(version_[1].size());
    for (long limit = 0; limit < size; ++limit) {
        WriteAll(target_, version_[0]);
        int result = 0;
        {
            FileSizeLimit full(limit);
            result = WriteVersion(kind_, target_.c_str(), 1);
        }
        EXPECT_LT(result, 0) << "limit " << limit;
        const std::string now = ReadAll(target_);
        if (now == version_[0])
            ++o.oldWhole;
        else
            ++o.lost;
        CountBeside(Folder(), kFileNames[kind_], version_, 2, &o);
    }
    const std::string figure = Figure(kKindNames[kind_], o, static_cast<int>(size));
    std::printf("%s\n", figure.c_str());
    RecordProperty("kept", figure);
    EXPECT_EQ(o.oldWhole, size) << figure;
    EXPECT_EQ(o.wholeBeside + o.fragmentBeside, 0)
        << "a failed write takes its temporary file away: " << figure;

    // with room for all of it the new file is there, whole
    {
        FileSizeLimit room(size);
        EXPECT_EQ(WriteVersion(kind_, target_.c_str(), 1), 0);
    }
    EXPECT_EQ(ReadAll(target_), version_[1]);
}

std::string KindName(const ::testing::TestParamInfo<int>& info) {
    const char* const names[] = {"ParameterFile", "CalibTable", "ComSettings", "ServerHistory", "Reconnect"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Kinds, WholeFile,
                         ::testing::Values(kParameters, kCalibTable, kComSettings, kServerHistory,
                                           kReconnect),
                         KindName);

// What is not a file of its own is written as it is: a device or a pipe is never
// renamed over, and a folder is no file to write.
TEST(WholeFileWriter, APipeIsWrittenAsItIsAndAFolderRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string fifo = dir.path().toStdString() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(WriteWholeFile(fifo.c_str(), "line\r\n", 6), 0);
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 6);
    EXPECT_STREQ(got, "line\r\n");
    close(reader);
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";

    EXPECT_EQ(WriteWholeFile(dir.path().toStdString().c_str(), "x", 1), -1);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    // a folder that is not there takes no file
    EXPECT_EQ(WriteWholeFile((dir.path().toStdString() + "/none/file").c_str(), "x", 1), -1);
}

// --- korvex get -o ----------------------------------------------------------

// The simulated sensor as its own process, on a loopback port.
class SimProcess {
  public:
    ~SimProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kStartMs);
        }
    }
    bool Start() {
        process_.start(QString::fromStdString(BinDir() + "/korvex-sim"), {"--tcp", "0", "--noise", "0"});
        if (!process_.waitForStarted(kStartMs)) return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(kStartMs)) return false;
        const QStringList words = QString::fromUtf8(process_.readLine()).trimmed().split(' ');
        if (words.size() != 3 || words[0] != "tcp") return false;
        address_ = words[1] + ":" + words[2];
        return true;
    }
    QString Address() const { return address_; }

  private:
    QProcess process_;
    QString address_;
};

class KorvexGetFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_TRUE(sim_.Start());
        target_ = Folder().toStdString() + "/backup.ini";
        const std::string scratch = dir_.path().toStdString() + "/old.ini";
        ASSERT_EQ(WriteVersion(kParameters, scratch.c_str(), 0), 0);
        old_ = ReadAll(scratch);
    }
    QString Folder() const { return dir_.path() + "/files"; }
    void Start(QProcess& korvex) {
        korvex.start(QString::fromStdString(BinDir() + "/korvex"),
                     {"get", "--tcp", sim_.Address(), "-o", QString::fromStdString(target_)});
    }
    QTemporaryDir dir_;
    SimProcess sim_;
    std::string target_;
    std::string old_;
};

// korvex get -o killed at 300 moments of its run over a good backup: the backup
// is the old one or the new one, whole, every time.
TEST_F(KorvexGetFile, KilledAtAnyMomentLeavesAWholeBackup) {
    QProcess first;
    QElapsedTimer clock;
    clock.start();
    Start(first);
    ASSERT_TRUE(first.waitForFinished(kRunMs));
    const qint64 runUs = clock.nsecsElapsed() / 1000;
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    const std::string fresh = ReadAll(target_);
    ASSERT_NE(fresh, old_);
    // from the start of korvex to a while after it would have ended
    const qint64 spreadUs = runUs * 3 + 1; // a loaded machine runs some copies slower than the first

    WriteAll(target_, old_);
    Outcome o;
    for (int i = 0; i < kKills; ++i) {
        QProcess korvex;
        Start(korvex);
        ASSERT_TRUE(korvex.waitForStarted(kStartMs));
        KillAfter(korvex, static_cast<int>((i * 7919) % spreadUs));
        ASSERT_TRUE(korvex.waitForFinished(kRunMs));
        const std::string now = ReadAll(target_);
        if (now == old_) {
            ++o.oldWhole;
        } else if (now == fresh) {
            ++o.newWhole;
        } else {
            ++o.lost;
        }
        const std::string both[] = {old_, fresh};
        CountBeside(Folder(), "backup.ini", both, 2, &o);
        WriteAll(target_, old_);
    }
    const std::string figure = Figure("korvex get -o", o, kKills);
    std::printf("%s\n", figure.c_str());
    RecordProperty("kept", figure);
    EXPECT_EQ(o.lost, 0) << figure;
    EXPECT_EQ(o.fragmentBeside, 0) << figure;
    EXPECT_GT(o.newWhole, 0) << "no kill came after the write: " << figure;
}

// korvex get -o under a file-size limit at many points of the file, as `ulimit -f`
// sets it: ended by SIGXFSZ, or told of the failed write when that signal is
// ignored, it leaves the old backup whole; the shell or korvex says so.
TEST_F(KorvexGetFile, AFileSizeLimitKeepsTheOldBackup) {
    const long size = static_cast<long>(old_.size());
    Outcome o;
    int runs = 0;
    for (bool ignoreSignal : {false, true}) {
        for (long limit = 0; limit < size; limit += 37) {
            SCOPED_TRACE(testing::Message()
                         << "limit " << limit << (ignoreSignal ? ", SIGXFSZ ignored" : ""));
            WriteAll(target_, old_);
            QProcess korvex;
            korvex.setChildProcessModifier([limit, ignoreSignal] {
                rlimit l{};
                getrlimit(RLIMIT_FSIZE, &l);
                l.rlim_cur = static_cast<rlim_t>(limit);
                setrlimit(RLIMIT_FSIZE, &l);
                std::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
            });
            Start(korvex);
            ASSERT_TRUE(korvex.waitForFinished(kRunMs));
            ++runs;
            ++(ReadAll(target_) == old_ ? o.oldWhole : o.lost);
            const std::string both[] = {old_};
            CountBeside(Folder(), "backup.ini", both, 1, &o);
            if (ignoreSignal) {
                EXPECT_EQ(korvex.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(korvex.exitCode(), 2);
                EXPECT_EQ(korvex.readAllStandardError().toStdString(),
                          "korvex: " + target_ + ": the parameter file could not be written\n");
            } else {
                EXPECT_EQ(korvex.exitStatus(), QProcess::CrashExit);
            }
        }
    }
    const std::string figure = Figure("korvex get -o under a file-size limit", o, runs);
    std::printf("%s\n", figure.c_str());
    RecordProperty("kept", figure);
    EXPECT_EQ(o.oldWhole, runs) << figure;
    EXPECT_EQ(o.wholeBeside + o.fragmentBeside, 0) << figure;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], kWriterOption) == 0) return WriteForever(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    EnsureApplication();
    return RUN_ALL_TESTS();
}
