// SPDX-License-Identifier: GPL-3.0-or-later
// The data formats beside the record file's: CSV and JSON lines, their times in ISO 8601
// with the offset from UTC, read back by python3's own csv and json modules.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "local_zone.h"
#include "live/dataframe.h"
#include "monrec/dataformats.h"
#include "monrec/recorder.h"
#include "monrec/recordtexts.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

constexpr int kPythonMs = 30000;
constexpr int kLocaledefMs = 240000;                      // well within the test run's time-out of 300 s
constexpr long long kBerlinSummerEnd0030Utc = 1792888200; // 2026-10-25 00:30 UTC, 02:30 summer time
constexpr int kHalfHourS = 1800;

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// What python3 prints running script on the file; empty when it failed.
std::string Python(const char* script, const std::string& file) {
    QProcess p;
    p.start("python3", {"-c", script, QString::fromStdString(file)});
    if (!p.waitForFinished(kPythonMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << p.readAllStandardError().toStdString();
        return "";
    }
    return p.readAllStandardOutput().toStdString();
}

// The rows of a CSV file as python's csv module reads them: the header, then for each row
// its time as seconds since 1970 and offset from UTC, the clock time, and the values.
const char kReadCsv[] = R"(
import csv, datetime, sys
with open(sys.argv[1], newline='') as f:
    rows = list(csv.reader(f))
print('|'.join(rows[0]))
for r in rows[1:]:
    t = datetime.datetime.fromisoformat(r[0])
    print(int(t.timestamp()), int(t.utcoffset().total_seconds()), t.strftime('%H:%M:%S.%f')[:12], *r[1:])
)";

// Berlin, where the clocks go back on 2026-10-25 at 03:00.
constexpr char kBerlin[] = "Europe/Berlin";

MeasuredFrame Frame(uint16_t base) {
    MeasuredFrame m{};
    m.chRef = base;
    m.chDir = static_cast<uint16_t>(base + 1);
    m.chDif = 65535;
    m.norm = 1000;
    m.intensity = 0;
    m.gfWord = static_cast<uint16_t>(base + 3);
    m.gf = m.gfWord / 10.0;
    m.ppWord = 7;
    m.pp = 0.7;
    m.vectorNo = kNoVector;
    m.temp = 41;
    m.gfRawWord = 1234;
    m.gfRaw = 123.4;
    m.trigState = 1;
    return m;
}

TEST(DataFormats, LinesOfEachFormat) {
    const MeasuredFrame m = Frame(100);
    const char* iso = "2026-10-25T02:30:00.000+01:00";
    char line[kDataLineBytes];
    ASSERT_GT(FormatIsoDataLine(line, sizeof line, kFormatCsv, iso, m), 0);
    EXPECT_STREQ(line, "2026-10-25T02:30:00.000+01:00,100,101,65535,1000,0,10.3,0.7,255,41,123.4,1\r\n");
    ASSERT_GT(FormatIsoDataLine(line, sizeof line, kFormatJsonl, iso, m), 0);
    EXPECT_STREQ(line, "{\"TIME\":\"2026-10-25T02:30:00.000+01:00\",\"CH_REF\":100,\"CH_DIR\":101,"
                       "\"CH_DIF\":65535,\"NORM\":1000,\"INT\":0,\"GF\":10.3,\"PP\":0.7,\"VECTOR\":255,"
                       "\"TEMP\":41,\"GF_RAW\":123.4,\"TRIG\":1}\n");
    EXPECT_STREQ(DataFormatHeader(kFormatCsv),
                 "TIME,CH_REF,CH_DIR,CH_DIF,NORM,INT,GF,PP,VECTOR,TEMP,GF_RAW,TRIG\r\n");
    EXPECT_STREQ(DataFormatHeader(kFormatJsonl), "");

    // the largest values of every format fit a line; a buffer too small is refused, empty
    MeasuredFrame big{};
    big.chRef = big.chDir = big.chDif = big.norm = big.intensity = big.vectorNo = big.temp = big.trigState =
        65535;
    big.gf = big.gfRaw = big.pp = 6553.5;
    for (uint16_t format : {kFormatTsv, kFormatCsv, kFormatJsonl}) {
        EXPECT_GT(FormatDataLine(line, sizeof line, format, big), 0) << format;
        char small[40];
        EXPECT_EQ(FormatDataLine(small, sizeof small, format, big), -1) << format;
        EXPECT_STREQ(small, "") << format;
    }
}

// A desktop whose numbers have a decimal comma (German here, made with localedef) changes
// nothing: the CSV and JSON lines keep the point that their readers expect.
TEST(DataFormats, DecimalPointWhateverTheLocale) {
    QTemporaryDir dir;
    QProcess make;
    make.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.path() + "/de_DE.UTF-8"});
    // localedef takes seconds of a core: a loaded machine waits, it does not skip.
    ASSERT_TRUE(make.waitForFinished(kLocaledefMs)) << "localedef did not end";
    if (make.exitCode() != 0) GTEST_SKIP() << "localedef cannot make de_DE";
    const std::string before = std::setlocale(LC_ALL, nullptr);
    setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char comma[16];
    std::snprintf(comma, sizeof comma, "%.1f", 10.3);
    EXPECT_STREQ(comma, "10,3") << "the locale is in force";
    char line[kDataLineBytes];
    const int csv =
        FormatIsoDataLine(line, sizeof line, kFormatCsv, "2026-10-25T02:30:00.000+01:00", Frame(100));
    const std::string csvLine = line;
    const int json =
        FormatIsoDataLine(line, sizeof line, kFormatJsonl, "2026-10-25T02:30:00.000+01:00", Frame(100));
    const std::string jsonLine = line;
    std::setlocale(LC_ALL, before.c_str());
    unsetenv("LOCPATH");
    ASSERT_GT(csv, 0);
    ASSERT_GT(json, 0);
    EXPECT_NE(csvLine.find(",10.3,0.7,"), std::string::npos) << csvLine;
    EXPECT_NE(jsonLine.find("\"GF\":10.3,\"PP\":0.7,"), std::string::npos) << jsonLine;
}

TEST(DataFormats, FormatNames) {
    EXPECT_EQ(DataFormatByName("tsv"), kFormatTsv);
    EXPECT_EQ(DataFormatByName("csv"), kFormatCsv);
    EXPECT_EQ(DataFormatByName("jsonl"), kFormatJsonl);
    EXPECT_EQ(DataFormatByName("CSV"), -1);
    EXPECT_EQ(DataFormatByName(""), -1);
}

TEST(DataFormats, CsvFieldsReadBackByAnotherReader) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/fields.csv";
    const char* fields[] = {"plain", "a,b", "say \"hi\"", "two\r\nlines", ""};
    std::string text;
    for (const char* f : fields) {
        char out[64];
        ASSERT_GE(CsvField(out, sizeof out, f), 0) << f;
        if (!text.empty()) text += ",";
        text += out;
    }
    text += "\r\n";
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(Python("import csv,sys\nprint(repr(next(csv.reader(open(sys.argv[1], newline='')))))", file),
              "['plain', 'a,b', 'say \"hi\"', 'two\\r\\nlines', '']\n");
    char small[4];
    EXPECT_EQ(CsvField(small, sizeof small, "a,b"), -1);
    EXPECT_STREQ(small, "");
}

class CsvRecord : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsurePanelsLoaded());
        ASSERT_TRUE(dir_.isValid());
        UiTest_ClearPopups();
    }
    void TearDown() override {
        UiTest_SetClock(0, 0);
        RecordFormat = kFormatTsv;
        SetCtrlVal(hRECP, RECP_FORMAT, 0);
        UiTest_ClearPopups();
    }
    std::string Path(const char* name) const { return dir_.path().toStdString() + "/" + name; }
    void UsePath(const std::string& path) {
        std::snprintf(RecordFilePath, sizeof RecordFilePath, "%s", path.c_str());
        ResetTextBox(hRECP, RECP_RECFILE, RecordFilePath);
    }
    QTemporaryDir dir_;
};

// Three lines half an hour apart around the autumn clock change: the two at 02:30 local
// time differ by their offset, and the reader finds them an hour apart.
TEST_F(CsvRecord, RecordReadsBackAcrossTheAutumnClockChange) {
    LocalZone berlin(kBerlin);
    UsePath(Path("old.dat"));
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_FORMAT, 1), 1);
    EXPECT_EQ(RecordFormat, kFormatCsv);
    // the file of the other format is given up, and the operator hears it
    EXPECT_STREQ(RecordFilePath, "");
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].text, kRecFormatChangedText);

    const std::string file = Path("record.csv");
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, file.c_str());
    SelectRecordFile();
    ASSERT_STREQ(RecordFilePath, file.c_str());
    UiTest_SetClock(kBerlinSummerEnd0030Utc, kHalfHourS);
    for (uint16_t base : {100, 200, 300}) {
        MeasuredValues = Frame(base);
        ASSERT_EQ(AppendRecordLine(), 1);
    }
    const std::string t0 = std::to_string(kBerlinSummerEnd0030Utc);
    const std::string t1 = std::to_string(kBerlinSummerEnd0030Utc + kHalfHourS);
    const std::string t2 = std::to_string(kBerlinSummerEnd0030Utc + 2 * kHalfHourS);
    EXPECT_EQ(Python(kReadCsv, file),
              "TIME|CH_REF|CH_DIR|CH_DIF|NORM|INT|GF|PP|VECTOR|TEMP|GF_RAW|TRIG\n" + t0 +
                  " 7200 02:30:00.000 100 101 65535 1000 0 10.3 0.7 255 41 123.4 1\n" + t1 +
                  " 3600 02:00:00.000 200 201 65535 1000 0 20.3 0.7 255 41 123.4 1\n" + t2 +
                  " 3600 02:30:00.000 300 301 65535 1000 0 30.3 0.7 255 41 123.4 1\n");
    EXPECT_NE(ReadAll(file).find("2026-10-25T02:30:00.000+02:00,"), std::string::npos);
    EXPECT_NE(ReadAll(file).find("2026-10-25T02:30:00.000+01:00,"), std::string::npos);
}

TEST_F(CsvRecord, BackToTsvTheRecordFileIsAsBefore) {
    RecordFormat = kFormatCsv;
    SetCtrlVal(hRECP, RECP_FORMAT, 1);
    ASSERT_EQ(UiTest_UserSetValue(hRECP, RECP_FORMAT, 0), 1);
    EXPECT_EQ(RecordFormat, kFormatTsv);
    UiTest_ClearPopups();
    const std::string file = Path("RecordFile.dat");
    UsePath(file);
    UiTest_SetClock(kBerlinSummerEnd0030Utc, 0);
    MeasuredValues = Frame(100);
    ASSERT_EQ(AppendRecordLine(), 1);
    std::time_t t = static_cast<std::time_t>(kBerlinSummerEnd0030Utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m-%d-%Y\t%H:%M:%S", std::localtime(&t));
    EXPECT_EQ(ReadAll(file),
              std::string("DATE\tTIME\tCH_REF\tCH_DIR\tCH_DIF\tNORM\tINT\tGF\tPP\tVECTOR\tTEMP\t\r\n") +
                  stamp + "\t100\t101\t65535\t1000\t0\t10.300000\t0.700000\t255\t41\r\n");
}

} // namespace
