// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder panel without a sensor: modes, record time, file choice, manual lines.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app_fixture.h"
#include "live/dataframe.h"
#include "monrec/recorder.h"
#include "monrec/recordformat.h"
#include "monrec/recordtexts.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

double Value(int ctrl) {
    double v = -1.0;
    GetCtrlVal(hRECP, ctrl, &v);
    return v;
}

int Visible(int ctrl) {
    int v = -1;
    GetCtrlAttribute(hRECP, ctrl, ATTR_VISIBLE, &v);
    return v;
}

std::string PathDisplay() {
    char text[kPathBufferBytes] = "";
    GetCtrlVal(hRECP, RECP_RECFILE, text);
    return text;
}

// Lets files of this process grow to at most `bytes` while it lives, as a disk
// that fills up part-way through a write would.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(long bytes) {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

  private:
    rlimit old_{};
};

size_t Lines(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

class RecorderPanel : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        ASSERT_TRUE(dir_.isValid());
        UiTest_ClearPopups();
        MeasuredValues = MeasuredFrame{};
    }
    std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }
    void UsePath(const std::string& path) {
        std::snprintf(RecordFilePath, sizeof RecordFilePath, "%s", path.c_str());
        ResetTextBox(hRECP, RECP_RECFILE, RecordFilePath);
    }
    void TearDown() override { UiTest_SetClock(0, 0); }
    QTemporaryDir dir_;
};

TEST_F(RecorderPanel, ALineReachesTheFileWholeOrNotAtAll) {
    const std::string file = Path("full.dat");
    UsePath(file);
    ASSERT_EQ(WriteRecordHeader(), 1);
    ASSERT_EQ(AppendRecordLine(), 1);
    const std::string before = ReadAll(file);
    RecordLinesDropped = 0;
    {
        FileSizeLimit full(static_cast<long>(before.size()) + 30); // room for part of a line
        EXPECT_EQ(AppendRecordLine(), 0);
    }
    EXPECT_EQ(RecordLinesDropped, 1u);
    EXPECT_EQ(ReadAll(file), before) << "no fragment is left behind";
    ASSERT_EQ(AppendRecordLine(), 1);
    const std::string after = ReadAll(file);
    EXPECT_EQ(Lines(after), 3u);
    const std::string last = after.substr(before.size());
    EXPECT_EQ(std::count(last.begin(), last.end(), '\t'), 10) << "eleven fields";

    // A file the record creates is taken away again when its first write fails
    // part-way: the disk fills inside the header.
    const std::string fresh = Path("fresh.dat");
    UsePath(fresh);
    {
        FileSizeLimit full(20); // part of the header fits
        EXPECT_EQ(AppendRecordLine(), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fresh))) << ReadAll(fresh);
    ASSERT_EQ(AppendRecordLine(), 1);
    EXPECT_EQ(ReadAll(fresh).rfind(kRecordHeader, 0), 0u) << "the next line starts the file afresh";
    EXPECT_EQ(Lines(ReadAll(fresh)), 2u);

    // A device is never deleted.
    UsePath("/dev/full");
    EXPECT_EQ(AppendRecordLine(), 0);
    long size = -1;
    EXPECT_EQ(GetFileInfo("/dev/full", &size), 0) << "still the device, never deleted";
}

TEST_F(RecorderPanel, ManualRecordCountsOnlyLinesWrittenAndSaysWhenOneIsNot) {
    const std::string good = Path("manual.dat");
    struct {
        const char* name;
        std::string path;
        double recorded;
        const char* popup; // nullptr: none
    } cases[] = {
        {"no file in force", "", 0.0, kRecNoFileText},
        {"full disk", "/dev/full", 0.0, kRecLineNotWrittenText},
        {"missing folder", Path("missing/manual.dat"), 0.0, kRecLineNotWrittenText},
        {"a file", good, 1.0, nullptr},
    };
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordManual), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsePath(c.path);
        RecordedCount = 0;
        SetCtrlVal(hRECP, RECP_RECORDED, 0u);
        UiTest_ClearPopups();
        ASSERT_EQ(UiTest_Commit(hRECP, RECP_MANUAL), 1);
        EXPECT_EQ(Value(RECP_RECORDED), c.recorded);
        if (c.popup) {
            ASSERT_EQ(UiTest_Popups().size(), 1u);
            EXPECT_EQ(UiTest_Popups()[0].title, "ATTENTION!");
            EXPECT_EQ(UiTest_Popups()[0].text, c.popup);
        } else {
            EXPECT_TRUE(UiTest_Popups().empty());
        }
    }
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordCounted), 1);
}

TEST_F(RecorderPanel, AChosenFileWhoseHeaderCannotBeWrittenIsNotTaken) {
    const std::string old = Path("old.dat");
    UsePath(old);
    const std::string missing = Path("missing/new.dat");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, missing.c_str());
    SelectRecordFile();
    ASSERT_EQ(UiTest_Popups().size(), 2u);
    EXPECT_EQ(UiTest_Popups()[1].title, "ATTENTION!");
    EXPECT_EQ(UiTest_Popups()[1].text, "File could not be written! \nRecording will not be done! ");
    EXPECT_STREQ(RecordFilePath, "");
    EXPECT_EQ(PathDisplay(), "");
}

TEST_F(RecorderPanel, APathTooLongIsRefusedAndSaid) {
    UsePath(Path("old.dat"));
    const std::string deep = "/tmp/" + std::string(300, 'd') + "/RecordFile.dat";
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, deep.c_str());
    SelectRecordFile();
    ASSERT_EQ(UiTest_Popups().size(), 2u);
    EXPECT_EQ(UiTest_Popups()[1].text,
              "The path of the chosen file is too long! \nNothing was read or written.");
    EXPECT_STREQ(RecordFilePath, "");
    EXPECT_EQ(PathDisplay(), "");
}

TEST_F(RecorderPanel, AFileTheRecordCreatesStartsWithTheHeaderAnExistingOneIsAppendedTo) {
    const std::string fresh = Path("RecordFile.dat");
    UsePath(fresh);
    ASSERT_EQ(AppendRecordLine(), 1);
    const std::string text = ReadAll(fresh);
    EXPECT_EQ(text.rfind(kRecordHeader, 0), 0u);
    EXPECT_EQ(Lines(text), 2u);

    const std::string existing = Path("existing.dat");
    WriteAll(existing, "earlier line\r\n");
    UsePath(existing);
    ASSERT_EQ(AppendRecordLine(), 1);
    const std::string appended = ReadAll(existing);
    EXPECT_EQ(appended.rfind("earlier line\r\n", 0), 0u);
    EXPECT_EQ(Lines(appended), 2u);
}

TEST_F(RecorderPanel, ALineAtMidnightCarriesTheDateOfItsTime) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 31;
    tm.tm_hour = 23;
    tm.tm_min = 59;
    tm.tm_sec = 59;
    tm.tm_isdst = -1;
    UiTest_SetClock(static_cast<long long>(std::mktime(&tm)), 1); // each reading one second on
    const std::string file = Path("midnight.dat");
    UsePath(file);
    ASSERT_EQ(WriteRecordHeader(), 1);
    ASSERT_EQ(AppendRecordLine(), 1);
    const std::string line = ReadAll(file).substr(std::string(kRecordHeader).size());
    EXPECT_EQ(line.substr(0, 19), "12-31-2026\t23:59:59");
}

TEST_F(RecorderPanel, ValuesStartAtOne) {
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_VALUES, 0), 1);
    EXPECT_EQ(Value(RECP_VALUES), 1.0);
    UpdateRecordTime();
    EXPECT_EQ(RecordValues, 1);
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_VALUES, 100), 1);
}

TEST_F(RecorderPanel, RecordTimeOfIntervalTimesValues) {
    struct {
        double interval, values;
        double d, h, m, s;
    } const cases[] = {{2, 5000, 0, 2, 46, 40},
                       {60, 1440, 1, 0, 0, 0},
                       // 70000 s do not fit the interval's 16 bits: kept at 65535, not wrapped to 4464
                       {70000, 1, 0, 18, 12, 15}};
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordCounted), 1);
    for (const auto& c : cases) {
        SetCtrlVal(hRECP, RECP_VALUES, c.values);
        ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_INTERVAL, c.interval), 1);
        EXPECT_EQ(Value(RECP_DAYS), c.d) << c.interval;
        EXPECT_EQ(Value(RECP_HOURS), c.h) << c.interval;
        EXPECT_EQ(Value(RECP_MINUTES), c.m) << c.interval;
        EXPECT_EQ(Value(RECP_SECONDS), c.s) << c.interval;
        EXPECT_EQ(Value(RECP_REMAINING), c.values);
        EXPECT_EQ(Value(RECP_RECORDED), 0.0);
    }
}

TEST_F(RecorderPanel, EachModeShowsItsControls) {
    const int ctrls[] = {RECP_INTERVAL, RECP_VALUES,    RECP_TIMEFRAME, RECP_DAYS,
                         RECP_RECORDED, RECP_COUNT,     RECP_REMAINING, RECP_START,
                         RECP_STOP,     RECP_STARTTRIG, RECP_STOPTRIG,  RECP_MANUAL};
    struct {
        int mode;
        int shown[12];
    } const cases[] = {
        {kRecordCounted, {1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 0}},
        {kRecordContinuous, {1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0}},
        {kRecordManual, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {kRecordTriggered, {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, c.mode), 1);
        EXPECT_EQ(RecordMode, c.mode);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Visible(ctrls[i]), c.shown[i]) << "mode " << c.mode << " ctrl " << i;
    }
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordCounted), 1);
}

TEST_F(RecorderPanel, ChoosingAnExistingFileAndConfirmingReplacesItByAHeader) {
    const std::string old = Path("old.dat");
    const std::string chosen = Path("existing.dat");
    WriteAll(chosen, "earlier record\r\n");
    UsePath(old);

    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, chosen.c_str());
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_SELFILE), 1);
    EXPECT_EQ(ReadAll(chosen), kRecordHeader);
    EXPECT_STREQ(RecordFilePath, chosen.c_str());
    EXPECT_EQ(PathDisplay(), chosen);
    ASSERT_EQ(UiTest_Popups().size(), 3u);
    EXPECT_EQ(UiTest_Popups()[0].title, "FILENAME!");
    EXPECT_EQ(UiTest_Popups()[1].text, "File already exist! \nDo you want to select existing file?");
    EXPECT_EQ(UiTest_Popups()[2].text,
              std::string(" Make sure, that the file is not opened by any other program.") +
                  std::string(36, ' ') + "\n Otherwise it can not be saved.");
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
}

// A record file in a folder others can write: a link planted there, chosen or
// put in place of the file in force, is never followed nor deleted, and a pipe
// is never taken; the operator is told and the file it points at stays as it was.
TEST_F(RecorderPanel, ALinkOrAPipeIsNeverFollowedNorDeleted) {
    const std::string old = Path("old.dat");
    const std::string target = Path("target.txt");
    WriteAll(target, "someone else's\n");
    const std::string link = Path("link.dat");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string pipe = Path("pipe.dat");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& chosen : {link, pipe}) {
        SCOPED_TRACE(chosen);
        UsePath(old);
        UiTest_ClearPopups();
        UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, chosen.c_str());
        UiTest_QueueConfirm(1);
        SelectRecordFile();
        ASSERT_EQ(UiTest_Popups().size(), 3u);
        EXPECT_EQ(UiTest_Popups()[2].text, kRecFileNotPlainText);
        EXPECT_STREQ(RecordFilePath, old.c_str()) << "the previous file stays in force";
        struct stat st;
        EXPECT_EQ(::lstat(chosen.c_str(), &st), 0) << "not deleted";
    }
    // the link put in place of the file in force between two lines
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordManual), 1);
    UsePath(link);
    UiTest_ClearPopups();
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_MANUAL), 1);
    EXPECT_EQ(Value(RECP_RECORDED), 0.0);
    EXPECT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(ReadAll(target), "someone else's\n");
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordCounted), 1);
}

TEST_F(RecorderPanel, DecliningAnExistingFileKeepsThePreviousFile) {
    const std::string old = Path("old.dat");
    const std::string chosen = Path("existing.dat");
    WriteAll(chosen, "earlier record\r\n");
    UsePath(old);
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, chosen.c_str());
    UiTest_QueueConfirm(0);
    SelectRecordFile();
    EXPECT_EQ(ReadAll(chosen), "earlier record\r\n");
    EXPECT_STREQ(RecordFilePath, old.c_str());
    EXPECT_EQ(PathDisplay(), old);
}

TEST_F(RecorderPanel, ANewFileGetsTheHeaderAndNothingChosenWritesNoLines) {
    const std::string fresh = Path("fresh.dat");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, fresh.c_str());
    SelectRecordFile();
    EXPECT_EQ(ReadAll(fresh), kRecordHeader);
    EXPECT_EQ(PathDisplay(), fresh);

    UiTest_ClearPopups();
    UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, "");
    SelectRecordFile();
    ASSERT_EQ(UiTest_Popups().size(), 2u);
    EXPECT_EQ(UiTest_Popups()[1].title, "ATTENTION!");
    EXPECT_EQ(UiTest_Popups()[1].text, "No filename was choosen! \nRecording will not be done! ");
    EXPECT_STREQ(RecordFilePath, "");
    EXPECT_EQ(PathDisplay(), "") << "the display shows that no file is in force";

    RecordLinesDropped = 0;
    AppendRecordLine();
    EXPECT_EQ(RecordLinesDropped, 1u);
    EXPECT_EQ(ReadAll(fresh), kRecordHeader);
}

TEST_F(RecorderPanel, ManualRecordWritesTheLastFrameWithoutARequest) {
    const std::string file = Path("manual.dat");
    UsePath(file);
    WriteRecordHeader();
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordManual), 1);
    EXPECT_EQ(Value(RECP_RECORDED), 0.0);
    MeasuredValues.chRef = 1;
    MeasuredValues.gf = 12.3;
    MeasuredValues.vectorNo = 255;
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_MANUAL), 1);
    ASSERT_EQ(UiTest_Commit(hRECP, RECP_MANUAL), 1);
    EXPECT_EQ(Value(RECP_RECORDED), 2.0);
    int dimmed = -1;
    GetCtrlAttribute(hRECP, RECP_MANUAL, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);

    const std::string text = ReadAll(file);
    ASSERT_EQ(text.rfind(kRecordHeader, 0), 0u);
    std::string lines = text.substr(std::string(kRecordHeader).size());
    // Two lines, each "date\ttime\t1\t0\t0\t0\t0\t12.300000\t0.000000\t255\t0\r\n".
    size_t first = lines.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    std::string line = lines.substr(0, first);
    EXPECT_EQ(line.size(), 10 + 1 + 8 + std::string("\t1\t0\t0\t0\t0\t12.300000\t0.000000\t255\t0").size());
    EXPECT_EQ(line.substr(19), "\t1\t0\t0\t0\t0\t12.300000\t0.000000\t255\t0");
    EXPECT_EQ(line[2], '-');
    EXPECT_EQ(line[5], '-');
    EXPECT_EQ(line[10], '\t');
    EXPECT_EQ(line[13], ':');
    EXPECT_EQ(lines.substr(first + 2).substr(19), "\t1\t0\t0\t0\t0\t12.300000\t0.000000\t255\t0\r\n");
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_MODE, kRecordCounted), 1);
}

} // namespace
