// SPDX-License-Identifier: GPL-3.0-or-later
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
        std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s",
                      (dir / "ComSettings.cfg").string().c_str());
        std::snprintf(ServerHistoryPath, sizeof ServerHistoryPath, "%s",
                      (dir / "IPComboBox.cfg").string().c_str());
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
                  (dir / "no-such-dir" / "ComSettings.cfg").string().c_str());
    LinkKind = 1;
    EXPECT_EQ(WriteComSettingsFile(), -1);
    EXPECT_FALSE(fs::exists(ComSettingsPath));
    EXPECT_EQ(LinkKind, 1);
    EXPECT_STREQ(ServerName, "untouched");

    // a directory in the file's place cannot be opened for writing either
    std::snprintf(ComSettingsPath, sizeof ComSettingsPath, "%s", dir.string().c_str());
    EXPECT_EQ(WriteComSettingsFile(), -1);
}

struct OddSettingsCase {
    const char* what;
    std::string bytes;
    uint16_t linkKind, comPort, baudCode;
    std::string server, port;
};

// Five lines that are not as ACCEPT writes them, but whole: read within the limits.
class OddComSettings : public SettingsFiles, public ::testing::WithParamInterface<OddSettingsCase> {};

TEST_P(OddComSettings, ReadWithinLimits) {
    const OddSettingsCase& c = GetParam();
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
    Cases, OddComSettings,
    ::testing::Values(
        OddSettingsCase{"lf_only", "1\n2\n3\nhost\n80\n", 1, 2, 3, "host", "80"},
        OddSettingsCase{"digits_then_text", "1x\r\n2 \r\n3-\r\nhost\r\n80", 1, 2, 3, "host", "80"},
        OddSettingsCase{"number_keeps_low_16_bits", "70000\r\n65537\r\n1\r\nh\r\n1\r\n", 4464, 1, 1, "h",
                        "1"},
        OddSettingsCase{"number_line_read_to_100_chars",
                        kZeros99 + "57\r\n" + kZeros99 + "3\r\n2\r\nh\r\np\r\n", 5, 3, 2, "h", "p"},
        OddSettingsCase{"over_long_texts_cut",
                        "1\r\n2\r\n3\r\n" + std::string(5000, 'h') + "\r\n" + std::string(500, '9') + "\r\n",
                        1, 2, 3, std::string(255, 'h'), std::string(31, '9')},
        OddSettingsCase{"binary_texts",
                        std::string("7\r\n4\0"
                                    "9\r\n4\r\nab\0cd\r\n\x01\x02\r\n",
                                    22),
                        7, 4, 4, "ab", "\x01\x02"},
        OddSettingsCase{"huge_after_five_lines", "1\r\n4\r\n2\r\nh\r\n9\r\n" + std::string(8 << 20, '\n'), 1,
                        4, 2, "h", "9"}),
    [](const ::testing::TestParamInfo<OddSettingsCase>& i) { return std::string(i.param.what); });

struct DamagedCase {
    const char* what;
    std::string bytes;
};

struct PartlyReadCase {
    const char* what;
    std::string bytes;
    uint16_t linkKind, comPort, baudCode; // taken, or the default of what could not be
    std::string server, port;             // taken, or "untouched"
    uint16_t unread;                      // the lines not taken
};

// Not all of it is a settings file (a write cut short, a line that is no number,
// another file in its place): each line that can be read is taken, each that
// cannot gives its own default only, and the file is left alone.
class DamagedComSettings : public SettingsFiles, public ::testing::WithParamInterface<PartlyReadCase> {};

TEST_P(DamagedComSettings, AreReadAsFarAsTheyGoAndStayUntouched) {
    const PartlyReadCase& c = GetParam();
    WriteBytes(ComSettingsPath, c.bytes);
    EXPECT_EQ(ReadComSettingsFile(), -1);
    EXPECT_EQ(LinkKind, c.linkKind);
    EXPECT_EQ(ComPort, c.comPort);
    EXPECT_EQ(BaudCode, c.baudCode);
    EXPECT_EQ(std::string(ServerName), c.server);
    EXPECT_EQ(std::string(PortText), c.port);
    EXPECT_EQ(ComSettingsUnread, c.unread);
    EXPECT_EQ(ReadBytes(ComSettingsPath), c.bytes);
}

constexpr uint16_t kNumbers = kSettingsLineLinkKind | kSettingsLineComPort | kSettingsLineBaudCode;
constexpr uint16_t kTexts = kSettingsLineServer | kSettingsLinePortText;

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedComSettings,
    ::testing::Values(PartlyReadCase{"empty_file", "", 0, 1, 1, "untouched", "untouched", kSettingsAllLines},
                      PartlyReadCase{"only_line_ends", "\r\n\r\n\r\n\r\n\r\n", 0, 1, 1, "", "", kNumbers},
                      PartlyReadCase{"not_numeric", "1\r\nabc\r\n3\r\nhost\r\n80\r\n", 1, 1, 3, "host", "80",
                                     kSettingsLineComPort},
                      PartlyReadCase{"negative", "1\r\n2\r\n-3\r\nhost\r\n80\r\n", 1, 2, 1, "host", "80",
                                     kSettingsLineBaudCode},
                      PartlyReadCase{"truncated_after_two_lines", "1\r\n5\r\n", 1, 5, 1, "untouched",
                                     "untouched", kSettingsLineBaudCode | kTexts},
                      PartlyReadCase{"truncated_mid_line", "0\r\n7\r\n2\r\nhos", 0, 7, 2, "hos", "untouched",
                                     kSettingsLinePortText},
                      PartlyReadCase{"four_lines_of_tcp", "1\r\n7\r\n2\r\nplant-4.local\r\n", 1, 7, 2,
                                     "plant-4.local", "untouched", kSettingsLinePortText},
                      PartlyReadCase{"binary",
                                     std::string("\0"
                                                 "7\r\n\xff\xfe\r\n4\r\nab\r\n\x01\r\n",
                                                 18),
                                     0, 1, 4, "ab", "\x01", kSettingsLineLinkKind | kSettingsLineComPort},
                      PartlyReadCase{"huge_without_line_ends", std::string(8 << 20, 'A'), 0, 1, 1,
                                     "untouched", "untouched", kSettingsAllLines}),
    [](const ::testing::TestParamInfo<PartlyReadCase>& i) { return std::string(i.param.what); });

// The names of the fields whose lines were not taken, as the operator reads them.
TEST_F(SettingsFiles, TheLinesNotTakenAreNamedByTheirFields) {
    char names[64];
    ComSettingsUnread = kSettingsLineComPort | kSettingsLinePortText;
    EXPECT_EQ(ComSettingsUnreadNames(names, sizeof names), 2);
    EXPECT_STREQ(names, "COM PORT, PORT");
    ComSettingsUnread = kSettingsAllLines;
    EXPECT_EQ(ComSettingsUnreadNames(names, sizeof names), 5);
    EXPECT_STREQ(names, "INTERFACE, COM PORT, BAUD RATE, SERVER, PORT");
    char small[8];
    EXPECT_EQ(ComSettingsUnreadNames(small, sizeof small), 5);
    EXPECT_STREQ(small, "INTERFA");
    ComSettingsUnread = 0;
    EXPECT_EQ(ComSettingsUnreadNames(names, sizeof names), 0);
    EXPECT_STREQ(names, "");
}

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
                  (dir / "none" / "IPComboBox.cfg").string().c_str());
    EXPECT_EQ(WriteServerHistoryFile(), -1);
    EXPECT_EQ(HistoryList(), "a");
    ReadServerHistoryFile(); // missing file: empty list
    EXPECT_EQ(ServerHistoryCount, 0);
}

// Whole records as the program writes them, and more of them than it keeps.
TEST_F(SettingsFiles, HistoryOfWholeRecordsIsReadUpToTen) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        std::string name = "h";
        name += std::to_string(i);
        bytes += Record(name);
    }
    WriteBytes(ServerHistoryPath, bytes);
    EXPECT_EQ(ReadServerHistoryFile(), 1);
    EXPECT_EQ(HistoryList(), "h0,h1,h2,h3,h4,h5,h6,h7,h8,h9");

    WriteBytes(ServerHistoryPath, Record("a\x01") + Record(std::string(150, 'x').substr(0, 100)));
    EXPECT_EQ(ReadServerHistoryFile(), 1);
    std::string two = "a\x01,";
    two.append(99, 'x');
    EXPECT_EQ(HistoryList(), two);
}

// Not all of it a server list (a write cut short, another file in its place):
// the whole records before the first that is not one are taken, and the file is
// left alone.
struct DamagedHistoryCase {
    const char* what;
    std::string bytes;
    std::string kept; // the list read, "," between the names
};

class DamagedHistory : public SettingsFiles, public ::testing::WithParamInterface<DamagedHistoryCase> {};

TEST_P(DamagedHistory, KeepsTheWholeRecordsBeforeTheDamageAndStaysUntouched) {
    WriteBytes(ServerHistoryPath, GetParam().bytes);
    AddToServerHistory("stale");
    EXPECT_EQ(ReadServerHistoryFile(), -1);
    EXPECT_EQ(HistoryList(), GetParam().kept);
    EXPECT_EQ(ReadBytes(ServerHistoryPath), GetParam().bytes);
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
    Cases, DamagedHistory,
    ::testing::Values(
        DamagedHistoryCase{"empty", "", ""}, DamagedHistoryCase{"short_lines", "a\r\nb\r\n", ""},
        DamagedHistoryCase{"truncated_second_record", Records(2).substr(0, 152), "h0"},
        DamagedHistoryCase{"line_end_missing", Records(3).substr(0, 305), "h0,h1"},
        DamagedHistoryCase{"short_lines_of_a_record_size", "a\r\nb\r\nc\r\n" + std::string(91, 'z') + "\r\n",
                           ""},
        DamagedHistoryCase{"over_long_record", std::string(202, 'x') + "\r\n" + Record("b"), ""},
        DamagedHistoryCase{"line_end_inside_the_second",
                           Record("h0") + "h1\r\n" + std::string(96, '\0') + "\r\n" + Record("h2"), "h0"},
        DamagedHistoryCase{"more_after_the_records", Records(2) + Records(1).substr(0, 100) + "\n\n",
                           "h0,h1"},
        DamagedHistoryCase{"huge_without_line_ends", std::string(102 << 16, 'q'), ""}),
    [](const ::testing::TestParamInfo<DamagedHistoryCase>& i) { return std::string(i.param.what); });

} // namespace
