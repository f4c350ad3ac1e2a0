// SPDX-License-Identifier: GPL-3.0-or-later
// korvex as a shell runs it: the built program against korvex-sim in its own
// process, over TCP and over a pseudo-terminal; exit status, stdout and stderr.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_fixture.h"
#include "link/frame.h"
#include "live/dataframe.h"
#include "monrec/recordformat.h"
#include "params/paramfile.h"
#include "trace_frames.h"

namespace {

// Bounds the simulator's start, the wait for its first output line, the wait for a killed process
// to go, and the time its trace file gets to fill up.
constexpr int kSimStartMs = 5000;
constexpr int kTracePollMs = 10; // between looks at the sensor's trace file
// Cap on one whole run of korvex, and on python3 and ldd as well; a run that outlasts it fails the
// test instead of hanging the suite.
constexpr int kRunMs = 60000;
// Ties two places together: Start() passes this number after --com, and Korvex() puts the
// pseudo-terminal's path in the variable KORVEX_COM7. Both have to use the same number or korvex
// finds no port.
constexpr int kPtyComPort = 7;
// 16 parameter words, then 31 rows of 4 teach words: 16 + 31 * 4 = 140, one value on each line.
constexpr int kParameterLines = 140;

enum class Line { Tcp, Pty };

// Read in binary so that the CR before each LF is kept and files compare byte for byte. A file
// that cannot be opened gives an empty string, so a trace may be polled before it exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held and writes the line ends as given. The stream closes on return, so a
// program started next sees the whole text.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A separator at the very end gives no empty last part: "a\nb\n" is two lines, not three. Empty
// parts in between are kept, and an empty text gives no parts. The line counts in the tests below
// rely on this.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

// The status stays -1, with both texts empty, when the program did not start, crashed or ran out
// of time. No test expects -1, so such a run cannot pass for an ordinary exit.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// The simulated sensor as its own process; stopped when this goes.
class SimProcess {
  public:
    // Waits after the kill so that the process is gone before the QProcess and the directory it
    // writes its trace to are destroyed.
    ~SimProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kSimStartMs);
        }
    }

    // tcpPort 0: a free port.
    bool Start(Line line, const QStringList& options, int tcpPort = 0) {
        // The fault options come first, then the link, then what every simulator here gets. Link()
        // and PtyPath() are filled only once the simulator has said where it listens, so a test
        // has to see true from here before it runs korvex.
        QStringList args = options;
        if (line == Line::Tcp)
            args << "--tcp" << QString::number(tcpPort);
        else
            args << "--pty";
        // Without noise the readings are fixed, which the tests need where they expect exactly
        // 3750. The trace is always on because several tests compare it with what korvex printed
        // or traced.
        args << "--noise"
             << "0"
             << "--trace" << QString::fromStdString(TracePath());
        process_.start(QString::fromStdString(BinDir() + "/korvex-sim"), args);
        if (!process_.waitForStarted(kSimStartMs)) return false;
        // One wait may bring only part of a line, so this goes on until a line end has arrived. A
        // simulator that exits or stays quiet for kSimStartMs makes the start fail.
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(kSimStartMs)) return false;
        const std::string first = process_.readLine().trimmed().toStdString();
        if (line == Line::Tcp) {
            // The line "tcp h 4001" becomes the options --tcp h:4001. With tcpPort 0 this is the
            // only way to learn which port was taken.
            const std::vector<std::string> words = Split(first, ' ');
            if (words.size() != 3 || words[0] != "tcp") return false;
            link_ = {"--tcp", QString::fromStdString(words[1] + ":" + words[2])};
        } else {
            // Here the whole line is the path of the pseudo-terminal. korvex is given only a port
            // number; the path reaches it through the environment, see Korvex().
            ptyPath_ = first;
            link_ = {"--com", QString::number(kPtyComPort)};
        }
        return true;
    }

    // Killed, as a sensor that loses its power.
    void Kill() {
        // Returns once the process has ended, so that a new simulator can then be started on the
        // same port. The destructor finds it not running and does nothing more.
        process_.kill();
        process_.waitForFinished(kSimStartMs);
    }
    // The options that reach this sensor.
    QStringList Link() const { return link_; }
    std::string PtyPath() const { return ptyPath_; }
    std::string TracePath() const { return dir_.path().toStdString() + "/sim.trace"; }

  private:
    // Declared before process_ and so destroyed after it: the directory of the trace file outlasts
    // the process that writes there.
    QTemporaryDir dir_;
    QProcess process_;
    QStringList link_;
    std::string ptyPath_;
};

// What a started process printed and ended with; status -1 when it did not end in time.
Result Finished(QProcess& p) {
    Result r;
    if (!p.waitForFinished(kRunMs) || p.exitStatus() != QProcess::NormalExit) return r;
    r.status = p.exitCode();
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

Result Korvex(const QStringList& args, const std::string& ptyPath = "", const std::string& traceEnv = "") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("KORVEX_TRACE");
    if (!ptyPath.empty())
        env.insert(QString("KORVEX_COM%1").arg(kPtyComPort), QString::fromStdString(ptyPath));
    if (!traceEnv.empty()) env.insert("KORVEX_TRACE", QString::fromStdString(traceEnv));
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(BinDir() + "/korvex"), args);
    return Finished(p);
}

// A serial device this user may not open, with a lock on it held by another
// program (this test): korvex names the want of permission and how to get it, not
// a port in use. As root, who may open anything, korvex runs as nobody.
TEST(KorvexSerial, APortNotPermittedIsSaidAsNoPermissionWithTheGroupHint) {
    constexpr unsigned kNobodyId = 65534;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const std::string device = dir.path().toStdString() + "/port";
    WriteAll(device, "");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(device.c_str(), kNobodyId, kNobodyId), 0);
    }
    ::chmod(device.c_str(), 0);
    // the lock file QSerialPort takes before it opens a device: named after its whole path
    std::string lockName = device;
    std::replace(lockName.begin(), lockName.end(), '/', '_');
    QLockFile lock(QString::fromStdString("/var/lock/LCK.." + lockName));
    ASSERT_TRUE(lock.tryLock(0));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVEX_COM1", QString::fromStdString(device));
    env.insert("HOME", dir.path());
    p.setProcessEnvironment(env);
    if (root) {
        p.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyId) != 0 || ::setuid(kNobodyId) != 0)
                ::_exit(100);
        });
    }
    p.start(QString::fromStdString(BinDir() + "/korvex"), {"identify", "--com", "1"});
    ASSERT_TRUE(p.waitForFinished(kRunMs));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError().toStdString(),
              "korvex: No permission to open COM1 (" + device +
                  ").\n"
                  "On Linux the serial devices belong to the group dialout. Add your user to it:\n"
                  "    sudo usermod -aG dialout $USER\n"
                  "then log out and in again.\n"
                  "korvex: cannot open COM1 (" +
                  device + "): no permission\n");
}

// The lines of a trace file of the given kind, without the time stamp and any note.
std::vector<std::string> TraceFrames(const std::string& path, const std::string& kind) {
    std::vector<std::string> frames;
    for (const std::string& line : Split(ReadAll(path), '\n')) {
        // The time stamp and its blank fill the first 11 characters, so the kind starts at index
        // 11. The size is checked first because compare() throws when the start lies beyond the
        // end. The blank after the kind keeps a longer word that begins the same from matching.
        if (line.size() < 12 || line.compare(11, kind.size() + 1, kind + " ") != 0) continue;
        std::string rest = line.substr(11);
        // Cut from the two blanks before the bracket, so that lines from korvex and from the
        // simulator compare equal even where only one of them carries a note.
        const size_t note = rest.find("  (");
        if (note != std::string::npos) rest.resize(note);
        frames.push_back(rest);
    }
    return frames;
}

// The frames of one kind in the simulated sensor's trace, once it holds at least
// `count` of them: the sensor writes its line just after the bytes went out, so
// on a loaded machine the client may be done before the last line is written.
std::vector<std::string> SimTraceFrames(const std::string& path, const std::string& kind, size_t count) {
    // When the time runs out the frames found so far are returned, so the caller's comparison
    // fails and shows them. More than count frames are returned too, which lets a comparison catch
    // a surplus.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::string> frames = TraceFrames(path, kind);
    while (frames.size() < count && clock.elapsed() < kSimStartMs) {
        QThread::msleep(kTracePollMs);
        frames = TraceFrames(path, kind);
    }
    return frames;
}

// Each test runs once per kind of line, with a fresh directory and a fresh simulator object. The
// simulator is not started here: each test starts the one it uses with the faults it needs, and
// Run() works only after sim has started, since Link() is empty until then.
class KorvexOverLine : public ::testing::TestWithParam<Line> {
  protected:
    QTemporaryDir dir;
    SimProcess sim;

    std::string Path(const char* name) const { return dir.path().toStdString() + "/" + name; }
    Result Run(const QString& command, QStringList args) {
        return Korvex(QStringList{command} + sim.Link() + args, sim.PtyPath());
    }
};

// One backup, a changed value sent back, a second backup: the sensor holds the
// file exactly, in RAM and in its EEPROM.
TEST_P(KorvexOverLine, GetSendGetRoundTrip) {
    ASSERT_TRUE(sim.Start(GetParam(), {}));
    // Both rounds use the same running simulator. The empty string stands for the RAM round and
    // must add no option at all, as an empty list entry would reach korvex as an argument of its
    // own.
    for (const QString& store : {QString(), QString("--eeprom")}) {
        SCOPED_TRACE(store.toStdString());
        QStringList opt = store.isEmpty() ? QStringList{} : QStringList{store};
        Result first = Run("get", opt + QStringList{"-o", QString::fromStdString(Path("first.ini"))});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, "");
        std::vector<std::string> lines = Split(ReadAll(Path("first.ini")), '\n');
        ASSERT_EQ(lines.size(), static_cast<size_t>(kParameterLines));
        // Split() has taken the LF away, so five characters and the CR remain.
        EXPECT_EQ(lines[0].size(), 6u) << "five-wide field and CR";

        // POWER (word 0) and one teach word of row 12 changed
        lines[0] = "  444\r";
        // Skips the 16 parameter words and the 4 words of each of rows 1 to 11, then takes the
        // second word of row 12: index 16 + 44 + 1 = 61.
        lines[16 + 4 * 11 + 1] = "  321\r";
        std::string changed;
        // Puts back the LF that Split() removed; the second backup is compared with this text byte
        // by byte.
        for (const std::string& l : lines)
            changed += l + "\n";
        WriteAll(Path("changed.ini"), changed);
        Result send = Run("send", opt + QStringList{QString::fromStdString(Path("changed.ini"))});
        ASSERT_EQ(send.status, 0) << send.err;
        EXPECT_EQ(send.out, "");

        Result second = Run("get", opt + QStringList{"-o", QString::fromStdString(Path("second.ini"))});
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(ReadAll(Path("second.ini")), changed);
        int count = 0; // the program's own reader takes the file
        EXPECT_EQ(ReadParameterFile(Path("second.ini").c_str(), &count), PARAMFILE_OK);
        EXPECT_EQ(count, kParameterLines);
    }
}

TEST_P(KorvexOverLine, SilentSensorNamesTheIdentification) {
    ASSERT_TRUE(sim.Start(GetParam(), {"--silent"}));
    Result r = Run("identify", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The wait for the identification depends on the line: longer over TCP. The wait for a teach
    // row, tested below, is 3.0 s on both.
    const char* wait = GetParam() == Line::Tcp ? "5.0 s" : "3.0 s";
    EXPECT_EQ(r.err, std::string("korvex: no answer to the identification after ") + wait + "\n");
}

// Requests: stream off, identification, parameter words, then row 1 is the fourth.
TEST_P(KorvexOverLine, GetNamesTheRowThatGotNoAnswerAndWritesNoFile) {
    // Three requests come before the rows, so 14 answers cover rows 1 to 11 (14 - 3 = 11) and row
    // 12 is the first without one.
    ASSERT_TRUE(sim.Start(GetParam(), {"--answer-first", "14"}));
    Result r = Run("get", {"-o", QString::fromStdString(Path("p.ini"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvex: no answer to row 12 of the teach table after 3.0 s\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("p.ini"))));
}

// A SEND that stops says what the sensor now holds: a wrong echo may have been
// taken; rows not reached are unchanged.
TEST_P(KorvexOverLine, StoppedSendSaysWhatTheSensorHolds) {
    ASSERT_TRUE(sim.Start(GetParam(), {}));
    // The file comes from the fixture's faultless sensor, so it is a valid one and the sends below
    // can fail only through the faults of the second sensor.
    ASSERT_EQ(Run("get", {"-o", QString::fromStdString(Path("p.ini"))}).status, 0);
    struct Case {
        QStringList faults;
        QStringList options;
        std::string err;
    };
    // The texts are compared whole. The first case stops at the parameter words, before any row is
    // sent, and so may call the teach table unchanged. The second stops at row 14: the rows before
    // it were confirmed, that row is open, and the EEPROM write that --eeprom asks for was not
    // reached.
    const Case cases[] = {
        {{"--wrong-echo", "3"},
         {},
         "korvex: the sensor's echo of the parameter words was wrong: the sensor may have taken the request\n"
         "korvex: The parameter words were not confirmed (the echo was wrong): the sensor may hold the new "
         "ones or "
         "its old ones. Its teach table is unchanged. Send again.\n"},
        // stream off, identification, parameter words and rows 1 to 13 answered
        {{"--answer-first", "16"},
         {"--eeprom"},
         "korvex: no answer to row 14 of the teach table after 3.0 s\n"
         "korvex: The sensor holds the new parameter words and rows 1 to 13 of the teach table. Row 14 was "
         "not "
         "confirmed (no echo came): it may hold the new row or the old one. Rows 15 to 31 are unchanged. The "
         "EEPROM "
         "was not written. Send again.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.join(' ').toStdString());
        SimProcess faulty;
        ASSERT_TRUE(faulty.Start(GetParam(), c.faults));
        // Korvex() is called directly because Run() always addresses the fixture's own sensor, not
        // the faulty one.
        Result r = Korvex(QStringList{"send"} + faulty.Link() + c.options +
                              QStringList{QString::fromStdString(Path("p.ini"))},
                          faulty.PtyPath());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

// Word 2 of every answer off by one: the answer to row 1 names row 2. No file.
TEST_P(KorvexOverLine, GetStopsAtARowAnswerForAnotherRow) {
    ASSERT_TRUE(sim.Start(GetParam(), {"--wrong-echo", "2"}));
    Result r = Run("get", {"-o", QString::fromStdString(Path("p.ini"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "korvex: the sensor answered the read of row 1 of the teach table with row 2; no file was written\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("p.ini"))));
}

// The identification as printable text: control bytes, bytes from 0x80 up
// (here U+0080 and U+00FF as UTF-8: C2 80, C3 BF) and the backslash escaped.
TEST_P(KorvexOverLine, IdentifyEscapesWhatIsNotPrintable) {
    ASSERT_TRUE(sim.Start(GetParam(), {"--id", QString::fromUtf8("AB\x1b[2J\tC\\D\x7f ~\u0080\u00ff")}));
    Result r = Run("identify", {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "AB\\x1B[2J\\x09C\\\\D\\x7F ~\\xC2\\x80\\xC3\\xBF\n");
    SimProcess high;
    ASSERT_TRUE(high.Start(GetParam(), {"--id-hex", "7E80C3A9FF0D"}));
    r = Korvex(QStringList{"identify"} + high.Link(), high.PtyPath());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "~\\x80\\xC3\\xA9\\xFF\\x0D\n");
}

// A backup that was not made never ends with status 0: a script would take it
// for done. The file is refused as a bad file, foreign answers as the sensor's.
TEST_P(KorvexOverLine, AGetThatWroteNoBackupIsNeverSuccess) {
    // A plain file where a folder is needed: opening plain/p.ini under it fails whatever rights
    // the user running the test has.
    WriteAll(Path("plain"), "a file, not a folder\n");
    struct Case {
        const char* name;
        QStringList sensor;
        std::string file;
        int status;
        std::string message;
    };
    // Status 2 stands for a file that cannot be written, status 1 for a sensor that answers
    // wrongly. The 32 answers are those to the one parameter request and the 31 teach rows.
    const Case cases[] = {
        {"missing folder", {}, Path("missing/p.ini"), 2, ": the parameter file could not be written\n"},
        {"under a file", {}, Path("plain/p.ini"), 2, ": the parameter file could not be written\n"},
        {"all answers foreign",
         {"--wrong-echo", "1"},
         Path("p.ini"),
         1,
         "korvex: the sensor refused the parameter read: 32 answers without the answer mark\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sensor;
        ASSERT_TRUE(sensor.Start(GetParam(), c.sensor));
        Result r =
            Korvex(QStringList{"get"} + sensor.Link() + QStringList{"-o", QString::fromStdString(c.file)},
                   sensor.PtyPath());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // Only the end of stderr is compared, as the path before it changes from run to run. The
        // size has to be checked first: on a shorter text the unsigned subtraction would wrap and
        // substr() would throw.
        ASSERT_GE(r.err.size(), c.message.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - c.message.size()), c.message) << r.err;
        EXPECT_EQ(r.err.rfind("korvex: ", 0), 0u) << r.err;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.file)));
    }
}

// Header first, then one line per frame that reads back through the record format.
TEST_P(KorvexOverLine, ReadPrintsRecordLines) {
    ASSERT_TRUE(sim.Start(GetParam(), {}));
    Result r = Run("read", {"--count", "3", "--interval", "0.05"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = Split(r.out, '\n');
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0] + "\n", kRecordHeader);
    for (size_t i = 1; i < lines.size(); ++i) {
        // Split() removed the LF and this drops the CR, which would otherwise stick to the last
        // column.
        std::vector<std::string> f = Split(lines[i].substr(0, lines[i].size() - 1), '\t');
        ASSERT_EQ(f.size(), 11u) << lines[i];
        // The numbers are parsed out of the printed columns and formatted again with the date and
        // time taken over as text. Equal lines show that the printed text holds all that the
        // record format needs to rebuild it.
        MeasuredFrame m{};
        m.chRef = static_cast<uint16_t>(std::stoul(f[2]));
        m.chDir = static_cast<uint16_t>(std::stoul(f[3]));
        m.chDif = static_cast<uint16_t>(std::stoul(f[4]));
        m.norm = static_cast<uint16_t>(std::stoul(f[5]));
        m.intensity = static_cast<uint16_t>(std::stoul(f[6]));
        m.gf = std::stod(f[7]);
        m.pp = std::stod(f[8]);
        m.vectorNo = static_cast<uint16_t>(std::stoul(f[9]));
        m.temp = static_cast<uint16_t>(std::stoul(f[10]));
        char again[kRecordLineBytes];
        // Stops the test if nothing was formatted, before the buffer is read as a string.
        ASSERT_GT(FormatRecordLine(again, sizeof again, f[0].c_str(), f[1].c_str(), m), 0);
        EXPECT_EQ(std::string(again), lines[i] + "\n");
        EXPECT_EQ(m.chDir, 3750) << "the simulated sensor at POWER 600";
        EXPECT_EQ(f[0].size(), 10u) << "MM-DD-YYYY";
    }
}

// Answers with bytes after them that come late, and answers in pieces: every
// line korvex prints is the frame the sensor sent for that request; what came
// besides is dropped and counted on stderr.
TEST_P(KorvexOverLine, ReadPrintsOnlyFramesTheSensorSent) {
    // extraBytes tells SensorFrames() how many bytes the sensor adds after a frame; drops says
    // whether korvex must report stray bytes or stay quiet.
    struct Case {
        QStringList faults;
        int extraBytes;
        bool drops;
    };
    // The second case only cuts answers into pieces. They have to be put together again with
    // nothing dropped, which is why stderr must be empty there.
    const Case cases[] = {
        {{"--extra", "4", "--split", "36,15"}, 4, true},
        {{"--split", "1,5"}, 0, false},
    };
    constexpr int kFrames = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults.join(' ').toStdString());
        SimProcess faulty;
        ASSERT_TRUE(faulty.Start(GetParam(), c.faults));
        const std::string trace = Path("korvex.trace");
        // Interval 0 puts no pause between the requests, so late bytes of one answer can meet the
        // next one. korvex writes its own trace, to be held against the sensor's.
        Result r = Korvex(QStringList{"read"} + faulty.Link() +
                              QStringList{"--count", QString::number(kFrames), "--interval", "0", "--trace",
                                          QString::fromStdString(trace)},
                          faulty.PtyPath());
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<TraceFrame> sent;
        QElapsedTimer clock; // the sensor writes its trace line just after the bytes
        clock.start();
        // Reads the sensor's trace again until all frames are there or the time is up. The check
        // after the loop wants exactly 20, so a request sent twice fails as surely as a missing
        // frame.
        for (;;) {
            sent = SensorFrames(Split(ReadAll(faulty.TracePath()), '\n'), c.extraBytes, kCmdReadData);
            if (sent.size() >= static_cast<size_t>(kFrames) || clock.elapsed() >= kSimStartMs) break;
            QThread::msleep(kTracePollMs);
        }
        ASSERT_EQ(sent.size(), static_cast<size_t>(kFrames));
        const std::vector<std::string> ours = TraceFileLines(trace);
        // An empty text means that each frame korvex took was one the sensor sent; any other text
        // appears in the failure message.
        EXPECT_EQ(ForeignFrame(TakenFrames(ours, kCmdReadData), sent), "");

        std::vector<std::string> lines = Split(r.out, '\n');
        ASSERT_EQ(lines.size(), static_cast<size_t>(kFrames) + 1);
        for (int i = 0; i < kFrames; ++i) {
            const std::vector<std::string> f = Split(lines[i + 1].substr(0, lines[i + 1].size() - 1), '\t');
            ASSERT_EQ(f.size(), 11u) << lines[i + 1];
            const uint8_t* w = sent[static_cast<size_t>(i)].data();
            // Words 2 to 6 of the frame are printed unchanged in columns 2 to 6. From column 9 on
            // the numbers shift by one: column 9 is word 8 and column 10 is word 9.
            const std::vector<unsigned> expected = {GetFrameWord(w, 2), GetFrameWord(w, 3),
                                                    GetFrameWord(w, 4), GetFrameWord(w, 5),
                                                    GetFrameWord(w, 6)};
            for (size_t k = 0; k < expected.size(); ++k)
                EXPECT_EQ(std::stoul(f[2 + k]), expected[k]) << "line " << i << ", column " << k;
            // The frame carries tenths: a word of 125 is printed as 12.5.
            EXPECT_DOUBLE_EQ(std::stod(f[7]), GetFrameWord(w, 7) / 10.0) << "GF, line " << i;
            EXPECT_EQ(std::stoul(f[9]), GetFrameWord(w, 8)) << "V-No, line " << i;
            EXPECT_EQ(std::stoul(f[10]), GetFrameWord(w, 9)) << "TEMP, line " << i;
        }
        if (c.drops) {
            EXPECT_GT(CountTraceLines(ours, "STRAY"), 0);
            EXPECT_NE(r.err.find(" answers dropped: not the sensor's answer to the request\n"),
                      std::string::npos)
                << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

// CSV and JSON lines as other programs read them: python3's csv and json modules, each time
// with its offset from UTC and milliseconds, every value by its name.
TEST(KorvexRead, CsvAndJsonLinesReadBackByOtherReaders) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start(Line::Tcp, {}));
    // Each failed assert ends python3 with a non-zero status. The length 29 is 10 for the date, 1
    // for the separator, 12 for the time with milliseconds and 6 for an offset such as +01:00.
    // newline='' leaves the CR LF to the csv module.
    const char* check = R"(
import csv, datetime, io, json, sys
text = sys.stdin.read()
if sys.argv[1] == 'csv':
    assert text.endswith('\r\n')
    rows = list(csv.DictReader(io.StringIO(text, newline='')))
else:
    rows = [json.loads(line) for line in text.splitlines()]
for r in rows:
    t = datetime.datetime.fromisoformat(r['TIME'])
    assert t.utcoffset() is not None and len(r['TIME']) == 29, r['TIME']
    print(sorted(r.keys()), repr(r['CH_DIR']), float(r['GF']) >= 0)
)";
    for (const char* format : {"csv", "jsonl"}) {
        SCOPED_TRACE(format);
        Result r = Korvex(QStringList{"read"} + sim.Link() +
                          QStringList{"--count", "2", "--interval", "0", "--format", format});
        ASSERT_EQ(r.status, 0) << r.err;
        QProcess py;
        py.start("python3", {"-c", check, format});
        py.write(QByteArray::fromStdString(r.out));
        // The script reads stdin to its end, so without this it would wait for more until kRunMs
        // is over.
        py.closeWriteChannel();
        ASSERT_TRUE(py.waitForFinished(kRunMs));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString() << r.out;
        // The script sorts the names, so this checks which names there are and not their order in
        // the output.
        const std::string keys = "['CH_DIF', 'CH_DIR', 'CH_REF', 'GF', 'GF_RAW', 'INT', 'NORM', 'PP', "
                                 "'TEMP', 'TIME', 'TRIG', 'VECTOR'] ";
        // repr() shows the type: csv yields text, in quotes, while JSON has to yield a bare
        // number. Two frames were asked for, hence the same line twice.
        const std::string value = std::string(format) == "csv" ? "'3750'" : "3750";
        EXPECT_EQ(py.readAllStandardOutput().toStdString(),
                  keys + value + " True\n" + keys + value + " True\n");
    }
}

// A shell command line (bash) and what it printed and ended with.
Result Shell(const std::string& script) {
    QProcess p;
    p.start("bash", {"-c", QString::fromStdString(script)});
    return Finished(p);
}

// korvex read into a file on a disk that fills after a few lines: on a small
// tmpfs of its own (a mount namespace of its own, gone with it) where this
// machine allows one, else under a file-size limit. Every line in the file is
// whole, the failure is said and the status is 2.
TEST(KorvexRead, AFullDiskIsSaidAndTheFileHoldsOnlyWholeLines) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start(Line::Tcp, {}));
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const std::string read =
        BinDir() + "/korvex read " + sim.Link().join(' ').toStdString() + " --count 400 --interval 0";
    const std::string tmpfs = "unshare -rm bash -c 'mount -t tmpfs -o size=8k tmpfs " + d + "/disk && " +
                              read + " > " + d + "/disk/out; s=$?; cp " + d + "/disk/out " + d +
                              "/out; exit $s'";
    const std::string limit = "trap '' XFSZ; ulimit -f 8; " + read + " > " + d + "/out";
    QDir().mkpath(QString::fromStdString(d + "/disk"));
    const bool mounts =
        Shell("unshare -rm bash -c 'mount -t tmpfs -o size=8k tmpfs " + d + "/disk'").status == 0;
    const Result r = Shell(mounts ? tmpfs : limit);
    SCOPED_TRACE(mounts ? "tmpfs" : "file-size limit");
    EXPECT_EQ(r.status, 2);
    const std::string said = "korvex: the output could not be written: ";
    EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const std::string out = ReadAll(d + "/out");
    ASSERT_GT(out.size(), std::string(kRecordHeader).size()) << "some lines went in before the disk was full";
    EXPECT_EQ(out.back(), '\n') << "no line cut off";
    const std::vector<std::string> lines = Split(out, '\n');
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(Split(lines[i], '\t').size(), 11u) << lines[i];
}

// A reader that stops early (head) ends korvex at once and quietly, by the
// signal of a closed pipe as cat and head themselves end: status 141 in a shell.
// Also the same output that could not be written to /dev/full is status 2.
TEST(KorvexRead, AClosedPipeEndsQuietlyAndAFullDeviceIsStatusTwo) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start(Line::Tcp, {}));
    const std::string korvex = BinDir() + "/korvex ";
    const std::string link = " " + sim.Link().join(' ').toStdString();
    struct Case {
        const char* what;
        std::string script;
        std::string out;
        std::string err;
    } const cases[] = {
        {"read into head",
         korvex + "read" + link + " --count 100000 --interval 0 2>&1 | head -1; echo ${PIPESTATUS[0]}",
         kRecordHeader + std::string("141\n"), ""},
        {"identify into a closed pipe",
         "exec 3>&1; " + korvex + "identify" + link + " 2>&3 | true; echo ${PIPESTATUS[0]}", "141\n", ""},
        {"read into /dev/full", korvex + "read" + link + " --count 2 > /dev/full; echo $?", "2\n",
         "korvex: the output could not be written: No space left on device\n"},
        {"help into /dev/full", korvex + "read --help > /dev/full; echo $?", "2\n",
         "korvex: the output could not be written: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Shell(c.script);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// Names the variants Tcp and Pty in the test report in place of the numbers 0 and 1.
INSTANTIATE_TEST_SUITE_P(Lines, KorvexOverLine, ::testing::Values(Line::Tcp, Line::Pty),
                         [](const auto& info) { return info.param == Line::Tcp ? "Tcp" : "Pty"; });

// A file that is no whole parameter file never reaches the sensor: korvex does
// not even connect, and says what is wrong with it: which file cannot be read and
// why, or which value on which line the sensor could not take.
TEST(KorvexFile, BadFileIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::string text;
        std::string message; // after "korvex: " and the file's path
    };
    std::string full;
    for (int i = 0; i < kParameterLines; ++i)
        full += "    1\r\n";
    const Case cases[] = {
        {"short", "  600\r\n    0\r\n", ": the parameter file holds only 2 of 140 values; nothing was sent"},
        {"letters", full.substr(0, 7 * 20) + "  abc\r\n" + full,
         ", line 21: \"abc\" is not a number; nothing was sent"},
        {"above 65535", "70000\r\n" + full, ", line 1: \"70000\" is above 65535; nothing was sent"},
        {"a fraction", full.substr(0, 7 * 2) + "  1.5\r\n" + full,
         ", line 3: \"1.5\" is not a whole number 0 to 65535; nothing was sent"},
        {"below 0", "   -1\r\n" + full,
         ", line 1: \"-1\" is not a whole number 0 to 65535; nothing was sent"},
        {"empty", "", ": the parameter file holds no value; nothing was sent"},
        {"missing", "", ": No such file or directory; nothing was sent"},
        {"a folder", "", ": Is a directory; nothing was sent"},
        // words the panels would not take
        {"POWER beyond the slider", "5000\r\n" + full.substr(7),
         ": POWER is 5000, the panels take 0 to 1000; nothing was sent"},
        {"AVERAGE no item has", full.substr(0, 7 * 2) + "    3\r\n" + full.substr(7 * 3),
         ": AVERAGE is 3, the panels take 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, "
         "16384, "
         "32768; nothing was sent"},
        {"MAXVEC-No. beyond 31", full.substr(0, 7 * 6) + "   40\r\n" + full.substr(7 * 7),
         ": MAXVEC-No. is 40, the panels take 0 to 31; nothing was sent"},
    };
    QTemporaryDir dir;
    SimProcess sim;
    ASSERT_TRUE(sim.Start(Line::Tcp, {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string path =
            dir.path().toStdString() + "/" + (name == "a folder" ? "folder.ini" : "bad.ini");
        QFile::remove(QString::fromStdString(path));
        if (name == "a folder")
            QDir().mkpath(QString::fromStdString(path));
        else if (name != "missing")
            WriteAll(path, c.text);
        Result r = Korvex(QStringList{"send"} + sim.Link() + QStringList{QString::fromStdString(path)});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // a file that cannot be opened or read is said as such, the others by their content
        const bool unreadable = name == "missing" || name == "a folder";
        EXPECT_EQ(r.err, (unreadable ? "korvex: cannot read the parameter file " : "korvex: ") + path +
                             c.message + "\n");
    }
    EXPECT_EQ(ReadAll(sim.TracePath()).find("client connected"), std::string::npos);
}

TEST(KorvexUsage, BadUsageIsStatusTwoAndHelpIsPerCommand) {
    struct Case {
        QStringList args;
        const char* message;
    };
    // No sensor runs here and h:1 is only a well-formed link. The arguments have to be refused
    // before a link is opened, since a link that fails to open ends with status 1, not 2.
    const Case cases[] = {
        {{}, "Usage: korvex COMMAND"},
        {{"fetch", "--tcp", "h:1"}, "unknown command \"fetch\""},
        {{"identify"}, "give the link"},
        {{"identify", "--tcp", "nohost"}, "--tcp wants HOST:PORT"},
        {{"identify", "--tcp", "h:1", "--com", "2"}, "give one link"},
        {{"identify", "--com", "65"}, "--com wants a port number"},
        {{"identify", "--com", "1", "--baud", "12345"}, "--baud wants"},
        {{"identify", "--tcp", "h:1", "--baud", "9600"}, "--baud goes with --com only"},
        {{"get", "--tcp", "h:1"}, "-o FILE"},
        {{"send", "--tcp", "h:1"}, "give the parameter file"},
        {{"read", "--tcp", "h:1", "--count", "0"}, "--count wants"},
        {{"read", "--tcp", "h:1", "--interval", "-1"}, "--interval wants"},
        {{"identify", "--tcp", "h:1", "--eeprom"}, "unknown option \"--eeprom\""},
        {{"read", "--tcp"}, "--tcp needs a value"},
        {{"read", "--tcp", "h:1", "--give-up"}, "--give-up needs a value (korvex read --help)"},
        {{"read", "--tcp", "h:1", "--format", "xml"}, "--format wants tsv, csv or jsonl, not \"xml\""},
        {{"identify", "--tcp", "h:1", "--format", "csv"}, "unknown option \"--format\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Result r = Korvex(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Help that was asked for goes to stdout with status 0, and each command prints a usage line
    // of its own.
    for (const char* command : {"identify", "get", "send", "read"}) {
        Result r = Korvex({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("Usage: korvex ") + command, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("--tcp HOST:PORT"), std::string::npos);
    }
    EXPECT_EQ(Korvex({"--help"}).status, 0);
}

// What is wrong with an option is said as it is: a port beyond the range is not a
// wrong form, a name too long says which. Each message whole, with the status.
TEST(KorvexUsage, LinkOptionsSayWhatIsWrong) {
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{"identify", "--tcp", "127.0.0.1:99999"},
         "korvex: --tcp: the port 99999 is out of range (1 to 65535) in \"127.0.0.1:99999\"\n"},
        {{"identify", "--tcp", "h:0"}, "korvex: --tcp: the port 0 is out of range (1 to 65535) in \"h:0\"\n"},
        {{"identify", "--tcp", "h:port"}, "korvex: --tcp wants HOST:PORT, not \"h:port\"\n"},
        {{"identify", "--tcp", ":5000"}, "korvex: --tcp wants HOST:PORT, not \":5000\"\n"},
        // a file name beyond what a path may be, named by its option
        {{"get", "--tcp", "h:1", "-o", QString(4096, 'x')},
         "korvex: -o: the file name is longer than 4095 bytes\n"},
        {{"send", "--tcp", "h:1", QString(4096, 'x')},
         "korvex: send: the file name is longer than 4095 bytes\n"},
        {{"read", "--tcp", "h:1", "--trace", QString(4096, 'x')},
         "korvex: --trace: the file name is longer than 4095 bytes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Result r = Korvex(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
}

// --version: the version and the licence, on stdout, status 0, whatever comes after.
TEST(KorvexUsage, VersionNamesTheLicence) {
    Result r = Korvex({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(std::string("korvex ") + KORVEX_VERSION + "\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("License GPL-3.0-or-later"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NO WARRANTY"), std::string::npos) << r.out;
    EXPECT_NE(Korvex({"--help"}).out.find("korvex --version"), std::string::npos);
}

// A link that cannot be opened is the sensor's failure (status 1), with its
// cause and the platform's text for it.
TEST(KorvexLink, LinkThatCannotBeOpenedIsStatusOne) {
    QTcpServer closed; // a port nobody listens on any more
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    struct Case {
        QStringList args;
        std::string message;
    };
    // the cause in words, the device behind a port; no code names of the status display
    const Case cases[] = {
        {{"identify", "--tcp", "127.0.0.1:" + port},
         "korvex: cannot connect to 127.0.0.1:" + port.toStdString() + ": connection refused\n"},
        {{"read", "--com", "64"},
         "korvex: cannot open COM64: no device stands behind it here (KORVEX_COM64=DEVICE puts one)\n"},
        {{"read", "--com", QString::number(kPtyComPort)},
         "korvex: cannot open COM" + std::to_string(kPtyComPort) + " (/nonexistent/tty): no such port\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Result r = Korvex(c.args, "/nonexistent/tty");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
}

// korvex's trace holds the same frames in the same order as the sensor's, with
// the connection events as lines of their own; KORVEX_TRACE does the same as --trace.
TEST(KorvexTrace, ReadsBesideTheSensorsTrace) {
    QTemporaryDir dir;
    // Both rounds write to the same trace path. The exact count of 34 requests below therefore
    // also needs the second run to begin the file anew and not add to it.
    for (bool byVariable : {false, true}) {
        SCOPED_TRACE(byVariable ? "KORVEX_TRACE" : "--trace");
        SimProcess sim;
        ASSERT_TRUE(sim.Start(Line::Tcp, {}));
        const std::string trace = dir.path().toStdString() + "/korvex.trace";
        QStringList args = QStringList{"get"} + sim.Link() +
                           QStringList{"-o", QString::fromStdString(dir.path().toStdString() + "/p.ini")};
        if (!byVariable) args << "--trace" << QString::fromStdString(trace);
        Result r = Korvex(args, "", byVariable ? trace : "");
        ASSERT_EQ(r.status, 0) << r.err;

        const std::vector<std::string> sent = TraceFrames(trace, "REQUEST");
        ASSERT_EQ(sent.size(), 2u + 1u + 31u); // stream off, identification, parameters, rows
        // Passing the number korvex traced makes this wait until the sensor's file has caught up.
        EXPECT_EQ(sent, SimTraceFrames(sim.TracePath(), "REQUEST", sent.size()));
        const std::vector<std::string> answers = TraceFrames(trace, "ANSWER");
        EXPECT_EQ(answers, SimTraceFrames(sim.TracePath(), "ANSWER", answers.size()));
        const std::string text = ReadAll(trace);
        // Element 1 of the link options is the HOST:PORT text after --tcp, which korvex repeats in
        // its connection line.
        EXPECT_NE(text.find("NOTE     cmd   0 (" + sim.Link()[1].toStdString() + ": connected)"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("(read teach row)"), std::string::npos);
        EXPECT_NE(text.find("(disconnected)"), std::string::npos);
    }
}

// A trace file that takes no line: said on stderr when it happens, the command
// still does its work, and korvex ends with status 2.
TEST(KorvexTrace, ATraceThatCannotBeWrittenIsStatusTwo) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start(Line::Tcp, {}));
    // /dev/full can be opened, but each write to it fails with "No space left on device". The full
    // identification on stdout shows that the command went on after that.
    Result r = Korvex(QStringList{"identify"} + sim.Link() + QStringList{"--trace", "/dev/full"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "KORVEX-2DEV SIM V4.8\n");
    EXPECT_EQ(
        r.err,
        "korvex: cannot write the trace file /dev/full: No space left on device; the trace ends here\n");
}

TEST(KorvexBuild, LinksNoWidgets) {
    QProcess ldd;
    ldd.start("ldd", {QString::fromStdString(BinDir() + "/korvex")});
    // Also taken when ldd cannot be started at all: the test is then skipped, not failed.
    if (!ldd.waitForFinished(kRunMs)) GTEST_SKIP() << "no ldd here";
    const std::string libs = ldd.readAllStandardOutput().toStdString();
    // Shows that ldd really listed the libraries; with an empty list the two checks for absent
    // names would pass without saying anything. ldd also lists what the libraries themselves need,
    // so an indirect link to Qt Gui is found too.
    EXPECT_NE(libs.find("libQt6Core"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("libQt6Widgets"), std::string::npos) << libs;
    EXPECT_EQ(libs.find("libQt6Gui"), std::string::npos) << libs;
}

// read --reconnect: an outage costs one line on stderr and no data line; the
// frames go on when the sensor is back; without a sensor, status 1 after --give-up.
TEST(KorvexRead, ReconnectGoesOnAfterAnOutageAndGivesUpWithoutTheSensor) {
    // Held by pointer so that the sensor can be replaced in mid-test by a new process with its own
    // directory and trace.
    auto sim = std::make_unique<SimProcess>();
    ASSERT_TRUE(sim->Start(Line::Tcp, {}));
    const QStringList link = sim->Link();
    // The second sensor has to listen on this same port, because the running korvex keeps the link
    // it was started with.
    const int port = link[1].section(':', 1).toInt();
    // Started directly and not through Korvex(), which returns only at the end of the run: the
    // sensor has to be killed while korvex is reading.
    QProcess korvex;
    korvex.start(QString::fromStdString(BinDir() + "/korvex"),
                 QStringList{"read", "--count", "8", "--interval", "0.1", "--reconnect"} + link);
    ASSERT_TRUE(korvex.waitForStarted(kSimStartMs));
    QByteArray out;
    // The count is tested first, so there is no further wait once four lines are in. At that point
    // frames are still due out of the eight, and these have to come from the second sensor.
    while (out.count('\n') < 4 && korvex.waitForReadyRead(kRunMs))
        out += korvex.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 4) << "the header and three frames";
    sim->Kill();
    QThread::msleep(1500); // the outage
    sim = std::make_unique<SimProcess>();
    ASSERT_TRUE(sim->Start(Line::Tcp, {}, port));
    ASSERT_TRUE(korvex.waitForFinished(kRunMs));
    out += korvex.readAllStandardOutput();
    EXPECT_EQ(korvex.exitCode(), 0);
    // One header and eight frames: the outage adds no line, the header is not printed again, and
    // --count covers the frames from both sensors together.
    EXPECT_EQ(out.count('\n'), 9) << out.toStdString(); // the header and eight frames
    const std::string err = korvex.readAllStandardError().toStdString();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("korvex: the sensor was lost at data request ", 0), 0u) << err;

    QTcpServer closed; // a port nobody listens on any more
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString freePort = QString::number(closed.serverPort());
    closed.close();
    QElapsedTimer clock;
    clock.start();
    const Result r = Korvex({"read", "--reconnect", "--give-up", "2", "--tcp", "127.0.0.1:" + freePort});
    EXPECT_EQ(r.status, 1);
    // A refused connection fails at once, so two seconds gone by show that korvex kept trying for
    // the time given with --give-up. stdout stays empty, without even the header.
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("korvex: no sensor for 2 s: given up\n"), std::string::npos) << r.err;
}

} // namespace
