// ComSettings.cfg and IPComboBox.cfg: exact bytes written, values read back,
// and damaged, truncated, binary, huge and over-long files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "link/connect.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Record(const std::string& name) {
    std::string r = name;
    r.resize(100, '\0');
    return r + "\r\n";
}

class SettingsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/korvex-connect-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s", (dir / "ComSettings.cfg").c_str());
        std::snprintf(ServerHistoryPath, sizeof ServerHistoryPath, "%s", (dir / "IPComboBox.cfg").c_str());
        LinkKind = 9;
        ComPort = 9;
        BaudCode = 9;
        std::strcpy(ServerName, "untouched");
        std::strcpy(PortText, "untouched");
        ServerHistoryCount = 0;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(SettingsFiles, MissingComSettingsGivesDefaultsAndKeepsTexts) {
    EXPECT_EQ(ReadComSettingsFile(), 0);
    EXPECT_EQ(LinkKind, 0);
    EXPECT_EQ(ComPort, 1);
    EXPECT_EQ(BaudCode, 1);
    EXPECT_STREQ(ServerName, "untouched");
    EXPECT_STREQ(PortText, "untouched");
}

TEST_F(SettingsFiles, ComSettingsWrittenAsFiveCrLfLinesAndReadBack) {
    LinkKind = 0;
    ComPort = 3;
    BaudCode = 1;
    std::strcpy(ServerName, "sensor-7.plant.local");
    std::strcpy(PortText, "10001");
    ASSERT_EQ(WriteComSettingsFile(), 0);
    EXPECT_EQ(ReadBytes(ComSettingsPath), "0\r\n3\r\n1\r\nsensor-7.plant.local\r\n10001\r\n");

    // an earlier, longer file is replaced whole
    LinkKind = 1;
    ComPort = 12;
    BaudCode = 4;
    ServerName[0] = '\0';
    PortText[0] = '\0';
    ASSERT_EQ(WriteComSettingsFile(), 0);
    EXPECT_EQ(ReadBytes(ComSettingsPath), "1\r\n12\r\n4\r\n\r\n\r\n");

    std::strcpy(ServerName, "x");
    std::strcpy(PortText, "x");
    ASSERT_EQ(ReadComSettingsFile(), 1);
    EXPECT_EQ(LinkKind, 1);
    EXPECT_EQ(ComPort, 12);
    EXPECT_EQ(BaudCode, 4);
    EXPECT_STREQ(ServerName, "");
    EXPECT_STREQ(PortText, "");
}

TEST_F(SettingsFiles, ComSettingsThatCannotBeWrittenChangesNothing) {
    std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s",
                  (dir / "no-such-dir" / "ComSettings.cfg").c_str());
    LinkKind = 1;
    EXPECT_EQ(WriteComSettingsFile(), -1);
    EXPECT_FALSE(fs::exists(ComSettingsPath));
    EXPECT_EQ(LinkKind, 1);
    EXPECT_STREQ(ServerName, "untouched");

    // a directory in the file's place cannot be opened for writing either
    std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s", dir.c_str());
    EXPECT_EQ(WriteComSettingsFile(), -1);
}

struct BadSettingsCase {
    const char* what;
    std::string bytes;
    uint16_t linkKind, comPort, baudCode;
    std::string server, port;
};

class BadComSettings : public SettingsFiles, public ::testing::WithParamInterface<BadSettingsCase> {};

TEST_P(BadComSettings, ReadWithinLimits) {
    const BadSettingsCase& c = GetParam();
    WriteBytes(ComSettingsPath, c.bytes);
    ASSERT_EQ(ReadComSettingsFile(), 1);
    EXPECT_EQ(LinkKind, c.linkKind);
    EXPECT_EQ(ComPort, c.comPort);
    EXPECT_EQ(BaudCode, c.baudCode);
    EXPECT_EQ(std::string(ServerName), c.server);
    EXPECT_EQ(std::string(PortText), c.port);
}

const std::string kZeros99(99, '0');

INSTANTIATE_TEST_SUITE_P(
    Cases, BadComSettings,
    ::testing::Values(
        BadSettingsCase{"lf_only", "1\n2\n3\nhost\n80\n", 1, 2, 3, "host", "80"},
        BadSettingsCase{"not_numeric", "1x\r\nabc\r\n-3\r\nhost\r\n80\r\n", 1, 0, 0, "host", "80"},
        BadSettingsCase{"empty_file", "", 0, 0, 0, "", ""},
        BadSettingsCase{"truncated_after_two_lines", "1\r\n5\r\n", 1, 5, 0, "", ""},
        BadSettingsCase{"truncated_mid_line", "0\r\n7\r\n2\r\nhos", 0, 7, 2, "hos", ""},
        BadSettingsCase{"number_keeps_low_16_bits", "70000\r\n65537\r\n1\r\nh\r\n1\r\n", 4464, 1, 1, "h",
                        "1"},
        BadSettingsCase{"number_line_read_to_100_chars",
                        kZeros99 + "57\r\n" + kZeros99 + "3\r\n2\r\nh\r\np\r\n", 5, 3, 2, "h", "p"},
        BadSettingsCase{"over_long_texts_cut",
                        "1\r\n2\r\n3\r\n" + std::string(5000, 'h') + "\r\n" + std::string(500, '9') + "\r\n",
                        1, 2, 3, std::string(255, 'h'), std::string(31, '9')},
        BadSettingsCase{"binary",
                        std::string("\0"
                                    "7\r\n\xff\xfe\r\n4\0"
                                    "9\r\nab\0cd\r\n\x01\x02\r\n",
                                    25),
                        0, 0, 4, "ab", "\x01\x02"},
        BadSettingsCase{"huge_without_line_ends", std::string(8 << 20, 'A'), 0, 0, 0, "", ""},
        BadSettingsCase{"huge_after_five_lines", "1\r\n4\r\n2\r\nh\r\n9\r\n" + std::string(8 << 20, '\n'), 1,
                        4, 2, "h", "9"}),
    [](const ::testing::TestParamInfo<BadSettingsCase>& i) { return std::string(i.param.what); });

TEST_F(SettingsFiles, LeadingDigits) {
    EXPECT_EQ(LeadingDigitsValue32("10001"), 10001);
    EXPECT_EQ(LeadingDigitsValue32("80abc"), 80);
    EXPECT_EQ(LeadingDigitsValue32(" 80"), 0);
    EXPECT_EQ(LeadingDigitsValue32(""), 0);
    EXPECT_EQ(LeadingDigitsValue32("99999999999999999999999999999"), INT32_MAX);
    EXPECT_EQ(LeadingDigitsValue16("65535"), 65535);
    EXPECT_EQ(LeadingDigitsValue16("65536"), 0);
}

// --- server history ---------------------------------------------------------

std::string HistoryList() {
    std::string s;
    for (int i = 0; i < ServerHistoryCount; ++i)
        s += std::string(i ? "," : "") + ServerHistory[i];
    return s;
}

TEST_F(SettingsFiles, HistoryMovesRepeatedNameToTopAndDropsOldest) {
    AddToServerHistory("alpha");
    AddToServerHistory("beta");
    AddToServerHistory("alpha");
    EXPECT_EQ(HistoryList(), "alpha,beta");

    for (int i = 1; i <= 11; ++i)
        AddToServerHistory(("10.0.0." + std::to_string(i)).c_str());
    ASSERT_EQ(ServerHistoryCount, 10);
    EXPECT_STREQ(ServerHistory[0], "10.0.0.11");
    EXPECT_STREQ(ServerHistory[9], "10.0.0.2");

    // a name already in a full list moves up without pushing anything out
    AddToServerHistory("10.0.0.5");
    EXPECT_EQ(HistoryList(),
              "10.0.0.5,10.0.0.11,10.0.0.10,10.0.0.9,10.0.0.8,10.0.0.7,10.0.0.6,10.0.0.4,10.0.0.3,"
              "10.0.0.2");

    ASSERT_EQ(WriteServerHistoryFile(), 0);
    std::string bytes = ReadBytes(ServerHistoryPath);
    ASSERT_EQ(bytes.size(), 10u * 102u);
    EXPECT_EQ(bytes.substr(0, 102), Record("10.0.0.5"));
    EXPECT_EQ(bytes.substr(9 * 102), Record("10.0.0.2"));
}

TEST_F(SettingsFiles, HistoryEmptyNameAndLongNameSurviveReload) {
    AddToServerHistory("plant-a");
    AddToServerHistory(std::string(150, 'n').c_str());
    AddToServerHistory("");
    ASSERT_EQ(ServerHistoryCount, 3);
    EXPECT_EQ(std::string(ServerHistory[1]), std::string(99, 'n'));
    ASSERT_EQ(WriteServerHistoryFile(), 0);
    EXPECT_EQ(ReadBytes(ServerHistoryPath), Record("") + Record(std::string(99, 'n')) + Record("plant-a"));

    ServerHistoryCount = 0;
    ReadServerHistoryFile();
    EXPECT_EQ(HistoryList(), "," + std::string(99, 'n') + ",plant-a");
}

TEST_F(SettingsFiles, HistoryThatCannotBeWrittenKeepsTheList) {
    AddToServerHistory("a");
    std::snprintf(ServerHistoryPath, sizeof ServerHistoryPath, "%s",
                  (dir / "none" / "IPComboBox.cfg").c_str());
    EXPECT_EQ(WriteServerHistoryFile(), -1);
    EXPECT_EQ(HistoryList(), "a");
    ReadServerHistoryFile(); // missing file: empty list
    EXPECT_EQ(ServerHistoryCount, 0);
}

struct BadHistoryCase {
    const char* what;
    std::string bytes;
    std::string list; // items joined by commas
};

class BadHistory : public SettingsFiles, public ::testing::WithParamInterface<BadHistoryCase> {};

TEST_P(BadHistory, ReadWithinLimits) {
    WriteBytes(ServerHistoryPath, GetParam().bytes);
    AddToServerHistory("stale");
    ReadServerHistoryFile();
    EXPECT_EQ(HistoryList(), GetParam().list);
    ASSERT_LE(ServerHistoryCount, 10);
    // What was read is a history the program keeps: written back as whole
    // records of its names, and read again the same.
    std::string records;
    for (int i = 0; i < ServerHistoryCount; ++i)
        records += Record(ServerHistory[i]);
    ASSERT_EQ(WriteServerHistoryFile(), 0);
    EXPECT_EQ(ReadBytes(ServerHistoryPath), records);
    ReadServerHistoryFile();
    EXPECT_EQ(HistoryList(), GetParam().list);
}

std::string Records(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        std::string name = "h";
        name += std::to_string(i);
        s += Record(name);
    }
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadHistory,
    ::testing::Values(
        BadHistoryCase{"empty", "", ""}, BadHistoryCase{"short_lines_below_one_record", "a\r\nb\r\n", ""},
        BadHistoryCase{"truncated_second_record", Records(2).substr(0, 152), "h0"},
        BadHistoryCase{"short_lines_counted_by_size", "a\r\nb\r\nc\r\n" + std::string(200, 'z'), "a,b"},
        BadHistoryCase{"over_long_record", std::string(300, 'x') + "\r\n" + Record("b"),
                       std::string(99, 'x') + ",b"},
        BadHistoryCase{"binary", std::string("\x01\x02\0\xff", 4) + std::string(300, '\xee') + "\n\x7f\0abc",
                       "\x01\x02,\x7f"},
        BadHistoryCase{"huge_takes_ten", Records(20000), "h0,h1,h2,h3,h4,h5,h6,h7,h8,h9"},
        BadHistoryCase{"huge_without_line_ends", std::string(8 << 20, 'q'), std::string(99, 'q')}),
    [](const ::testing::TestParamInfo<BadHistoryCase>& i) { return std::string(i.param.what); });

} // namespace
