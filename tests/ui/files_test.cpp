// SPDX-License-Identifier: GPL-3.0-or-later
// Files: lines with CR LF, bounded reads of damaged input, arrays as text.
#include "ui_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

static std::string Slurp(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return s;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        s.append(buf, n);
    }
    std::fclose(f);
    return s;
}

static void Spit(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class FilesTest : public ::testing::Test {
  protected:
    QTemporaryDir tmp;
    std::string Path(const char* name) { return tmp.filePath(name).toStdString(); }
};

// A folder and a file whose names have a blank and letters outside any one code page (the
// narrow C library functions read a path in the ANSI code page on Windows): every file call
// finds the file the operator chose, binary where it writes bytes.
TEST_F(FilesTest, NamesWithAnyLettersAreTheFilesOfThatName) {
    const QString dir = tmp.filePath(QString::fromUtf8("Prüfung ΔΣ плот"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + QString::fromUtf8("/Parameter ü.ini");
    const std::string path = file.toStdString(); // UTF-8, as the program keeps its paths
    int h = OpenFile(path.c_str(), VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_BINARY);
    ASSERT_GE(h, 0);
    EXPECT_EQ(WriteFile(h, "a\r\n\x1a\nb", 6), 6);
    EXPECT_EQ(CloseFile(h), 0);
    QFile check(file);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly)) << "the file was made under another name";
    EXPECT_EQ(check.readAll(), QByteArray("a\r\n\x1a\nb", 6));
    check.close();
    long size = 0;
    EXPECT_EQ(GetFileInfo(path.c_str(), &size), 1);
    EXPECT_EQ(size, 6);
    h = OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    ASSERT_GE(h, 0);
    char line[16];
    EXPECT_EQ(ReadLine(h, line, 15), 1);
    EXPECT_EQ(ReadLine(h, line, 15), 1) << "byte 0x1A ends no file";
    EXPECT_EQ(line[0], '\x1a');
    EXPECT_EQ(ReadLine(h, line, 15), 1);
    EXPECT_STREQ(line, "b");
    CloseFile(h);
    EXPECT_EQ(SetFileLength(path.c_str(), 2), 0);
    EXPECT_EQ(QFileInfo(file).size(), 2);
    const std::string whole = (dir + QString::fromUtf8("/Kalibrierung ß.cfg")).toStdString();
    EXPECT_EQ(WriteWholeFile(whole.c_str(), "x\r\n", 3), 0);
    EXPECT_EQ(QFileInfo(QString::fromStdString(whole)).size(), 3);
    EXPECT_EQ(DeleteFile(path.c_str()), 0);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(FilesTest, LinesEndWithCrLfAndFixedRecordsKeepTheirBytes) {
    std::string path = Path("ComSettings.cfg");
    int h = OpenFile(path.c_str(), VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_ASCII);
    ASSERT_GE(h, 0);
    EXPECT_EQ(WriteLine(h, "1", -1), 1);
    char record[100] = {0};
    std::strcpy(record, "192.168.0.10");
    EXPECT_EQ(WriteLine(h, record, 100), 100); // a zero-padded record of 100 bytes
    EXPECT_EQ(WriteFile(h, "raw", 3), 3);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_LT(CloseFile(h), 0);
    std::string bytes = Slurp(path);
    EXPECT_EQ(bytes.size(), 1u + 2u + 100u + 2u + 3u);
    EXPECT_EQ(bytes.substr(0, 3), "1\r\n");
    EXPECT_EQ(bytes.substr(103, 5), std::string("\r\nraw"));
    long size = 0;
    EXPECT_EQ(GetFileInfo(path.c_str(), &size), 1);
    EXPECT_EQ(size, 108);

    h = OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    char line[101];
    EXPECT_EQ(ReadLine(h, line, 100), 1);
    EXPECT_STREQ(line, "1");
    EXPECT_EQ(ReadLine(h, line, 100), 100);
    EXPECT_STREQ(line, "192.168.0.10");
    EXPECT_EQ(ReadLine(h, line, 100), 3); // last line without a line end
    EXPECT_EQ(ReadLine(h, line, 100), -1);
    CloseFile(h);

    h = OpenFile(path.c_str(), VAL_WRITE_ONLY, VAL_APPEND, VAL_ASCII);
    WriteLine(h, "more", -1);
    CloseFile(h);
    EXPECT_EQ(Slurp(path).substr(105), "rawmore\r\n");
    EXPECT_EQ(DeleteFile(path.c_str()), 0);
    EXPECT_EQ(GetFileInfo(path.c_str(), &size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_LT(OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII), 0);
}

#if !defined(_WIN32) // links and pipes as a POSIX system makes them
// What the program appends to may lie in a folder others can write: a link
// planted there is never followed (the file it points at stays as it was),
// nothing but a plain file is written, and the caller can tell why.
TEST_F(FilesTest, AnAppendTakesOnlyAPlainFileAndNeverFollowsALink) {
    const std::string target = Path("elsewhere");
    Spit(target, "kept\n");
    ASSERT_EQ(::symlink(target.c_str(), Path("link").c_str()), 0);
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK); // a writer's open goes through
    ASSERT_GE(reader, 0);
    struct Case {
        const char* what;
        std::string path;
        bool taken;
    } const cases[] = {
        {"a new file", Path("new.log"), true},
        {"a plain file", target, true},
        {"a link to a plain file", Path("link"), false},
        {"a link to nothing", Path("dangling"), false},
        {"a pipe", Path("fifo"), false},
        {"a device", "/dev/null", false},
        {"a folder", tmp.path().toStdString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int mode : {VAL_WRITE_ONLY, VAL_READ_WRITE}) {
            const int h = OpenFile(c.path.c_str(), mode, VAL_APPEND, VAL_BINARY);
            EXPECT_EQ(h >= 0, c.taken);
            if (h >= 0) {
                EXPECT_EQ(WriteFile(h, "x", 1), 1);
                EXPECT_EQ(CloseFile(h), 0);
            }
        }
        EXPECT_EQ(RefusedForAppend(c.path.c_str()), c.taken ? 0 : 1);
    }
    EXPECT_EQ(Slurp(target), "kept\nxx");
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("nowhere"))) << "no file made where the link points";
    EXPECT_EQ(Slurp(Path("new.log")), "xx");
    ::close(reader);
}
#endif

TEST_F(FilesTest, ReadLineNeverOverflowsOnDamagedInput) {
    std::string path = Path("junk.cfg");
    std::string longLine(100000, 'x');
    std::string bytes = "a\rb\nc\r\n" + longLine + "\r\nnext\n" + std::string("z\0y\x01\xff", 5) + "\n\n";
    Spit(path, bytes);
    int h = OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    char buf[10];
    std::memset(buf, '#', sizeof buf);
    struct {
        int n;
        const char* text;
    } want[] = {{1, "a"}, {1, "b"}, {1, "c"}, {8, "xxxxxxxx"}, {4, "next"}, {5, "z"}, {0, ""}};
    for (const auto& w : want) {
        EXPECT_EQ(ReadLine(h, buf, 8), w.n);
        EXPECT_STREQ(buf, w.text);
    }
    EXPECT_EQ(buf[9], '#'); // nothing beyond maxChars + 1 bytes was touched
    EXPECT_EQ(ReadLine(h, buf, 8), -1);
    CloseFile(h);
    EXPECT_EQ(ReadLine(h, buf, 8), -2);
    EXPECT_EQ(ReadLine(-1, buf, 8), -2);
}

TEST_F(FilesTest, ArraysRoundTripInConstantWidthFields) {
    // 140 parameter words in fields of 5
    uint16_t words[140], back[140];
    for (int i = 0; i < 140; i++) {
        words[i] = static_cast<uint16_t>(i * 467);
    }
    words[0] = 65535;
    words[1] = 0;
    std::string par = Path("Parameter.ini");
    ASSERT_EQ(ArrayToFile(par.c_str(), words, VAL_UNSIGNED_SHORT_INTEGER, 140, 1, VAL_GROUPS_TOGETHER,
                          VAL_GROUPS_AS_COLUMNS, VAL_CONST_WIDTH, 5, VAL_ASCII, VAL_TRUNCATE),
              0);
    std::string text = Slurp(par);
    EXPECT_EQ(text.size(), 140u * 7u);
    EXPECT_EQ(text.substr(0, 14), "65535\r\n    0\r\n");
    ASSERT_EQ(FileToArray(par.c_str(), back, VAL_UNSIGNED_SHORT_INTEGER, 140, 1, VAL_GROUPS_TOGETHER,
                          VAL_GROUPS_AS_COLUMNS, VAL_ASCII),
              140);
    EXPECT_EQ(std::memcmp(words, back, sizeof words), 0);

    // 100 calibration cells in fields of 10
    double cells[100], cellsBack[100];
    for (int i = 0; i < 100; i++) {
        cells[i] = -1.0;
    }
    cells[0] = 0.0;
    cells[98] = cells[99] = 2000.0;
    cells[2] = 87.35;
    cells[3] = 1234.5678912; // more decimals than the field holds
    cells[4] = -0.000001;
    cells[5] = 1e12; // wider than the field: written in full
    std::string cal = Path("CalibData.cfg");
    ASSERT_EQ(ArrayToFile(cal.c_str(), cells, VAL_DOUBLE, 100, 1, VAL_GROUPS_TOGETHER, VAL_GROUPS_AS_COLUMNS,
                          VAL_CONST_WIDTH, 10, VAL_ASCII, VAL_TRUNCATE),
              0);
    text = Slurp(cal);
    // Plain decimals with one decimal or more, right-aligned: no exponent form.
    EXPECT_EQ(text.substr(0, 12), "       0.0\r\n");
    EXPECT_EQ(text.substr(24, 12), "     87.35\r\n");
    EXPECT_EQ(text.substr(12, 12), "      -1.0\r\n");
    EXPECT_EQ(text.substr(48, 12), " -0.000001\r\n");
    EXPECT_EQ(text.substr(text.size() - 24), "    2000.0\r\n    2000.0\r\n");
    EXPECT_EQ(text.find('e'), std::string::npos);
    ASSERT_EQ(FileToArray(cal.c_str(), cellsBack, VAL_DOUBLE, 100, 1, VAL_GROUPS_TOGETHER,
                          VAL_GROUPS_AS_COLUMNS, VAL_ASCII),
              100);
    for (int i = 0; i < 100; i++) {
        if (i != 3) {
            EXPECT_NEAR(cellsBack[i], cells[i], 1e-6) << i;
        }
    }
    EXPECT_EQ(text.substr(36, 12), "1234.56789\r\n"); // as many decimals as the field holds
    EXPECT_EQ(cellsBack[98], 2000.0);
    EXPECT_EQ(cellsBack[2], 87.35);

    // a file of the old shortest form still reads
    const std::string oldForm = Path("OldCalibData.cfg");
    FILE* old = std::fopen(oldForm.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("     2e+03\r\n   1.2e+02\r\n        -1\r\n", old);
    std::fclose(old);
    double three[3] = {0, 0, 0};
    ASSERT_EQ(FileToArray(oldForm.c_str(), three, VAL_DOUBLE, 3, 1, 0, 0, VAL_ASCII), 3);
    EXPECT_EQ(three[0], 2000.0);
    EXPECT_EQ(three[1], 120.0);
    EXPECT_EQ(three[2], -1.0);

    // appending adds to what is there; a short file gives the count it holds
    double two[2] = {1.5, 2.5};
    ArrayToFile(cal.c_str(), two, VAL_DOUBLE, 2, 1, 0, 0, VAL_CONST_WIDTH, 10, VAL_ASCII, VAL_APPEND);
    double all[200];
    EXPECT_EQ(FileToArray(cal.c_str(), all, VAL_DOUBLE, 200, 1, 0, 0, VAL_ASCII), 102);
    EXPECT_EQ(all[101], 2.5);
}

TEST_F(FilesTest, FileToArrayRefusesBadInputAndStoresNothing) {
    struct Case {
        const char* what;
        std::string content;
        int type;
    } cases[] = {
        {"token that is no number", "1\r\n2\r\nabc\r\n", VAL_UNSIGNED_SHORT_INTEGER},
        {"too big for unsigned short", "1\r\n65536\r\n", VAL_UNSIGNED_SHORT_INTEGER},
        {"negative unsigned short", "-1\r\n", VAL_UNSIGNED_SHORT_INTEGER},
        {"fraction for a whole number", "12.5\r\n", VAL_UNSIGNED_SHORT_INTEGER},
        {"binary junk", std::string("12\r\n\0\x01\xfe\r\n", 8), VAL_UNSIGNED_SHORT_INTEGER},
        {"number glued to junk", "12x\r\n", VAL_DOUBLE},
        {"endless token", std::string(5000, '7'), VAL_DOUBLE},
        {"not finite", "1e999\r\n", VAL_DOUBLE},
    };
    for (const Case& c : cases) {
        std::string path = Path("bad.ini");
        Spit(path, c.content);
        uint16_t u[4] = {11, 22, 33, 44};
        double d[4] = {1, 2, 3, 4};
        void* arr = c.type == VAL_DOUBLE ? static_cast<void*>(d) : static_cast<void*>(u);
        EXPECT_LT(FileToArray(path.c_str(), arr, c.type, 4, 1, 0, 0, VAL_ASCII), 0) << c.what;
        EXPECT_EQ(u[0], 11) << c.what;
        EXPECT_EQ(u[1], 22) << c.what;
        EXPECT_EQ(d[0], 1.0) << c.what;
    }
    uint16_t u[2] = {1, 2};
    EXPECT_LT(FileToArray(Path("missing.ini").c_str(), u, VAL_UNSIGNED_SHORT_INTEGER, 2, 1, 0, 0, VAL_ASCII),
              0);
    EXPECT_EQ(u[0], 1);
    // an empty file reads nothing, and that is no error
    Spit(Path("empty.ini"), "");
    EXPECT_EQ(FileToArray(Path("empty.ini").c_str(), u, VAL_UNSIGNED_SHORT_INTEGER, 2, 1, 0, 0, VAL_ASCII),
              0);
}

TEST(Utilities, TimeDatePathsAndShift) {
    double t0 = Timer();
    Sleep(20);
    double dt = Timer() - t0;
    EXPECT_GE(dt, 0.019);
    EXPECT_LT(dt, 0.5);
    const char* d = DateStr();
    ASSERT_EQ(std::strlen(d), 10u);
    EXPECT_EQ(d[2], '-');
    EXPECT_EQ(d[5], '-');
    const char* t = TimeStr();
    ASSERT_EQ(std::strlen(t), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');

    char dir[260];
    EXPECT_EQ(GetProjectDir(dir, sizeof dir), 0);
    EXPECT_GT(std::strlen(dir), 0u);
    char tiny[4];
    EXPECT_LT(GetProjectDir(tiny, sizeof tiny), 0);
    char path[16];
    // A join that does not fit refuses: a cut name would be another file.
    EXPECT_EQ(JoinPath(path, sizeof path, "/opt/korvex", "IPComboBox.cfg"), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(JoinPath(path, sizeof path, "/a/", "b"), 1);
    EXPECT_STREQ(path, "/a/b");
    EXPECT_EQ(JoinPath(path, sizeof path, "/opt/korvex", "a.c"), 1); // 15 bytes and the terminator
#ifdef _WIN32
    EXPECT_STREQ(path, "/opt/korvex\\a.c");
    EXPECT_EQ(PathSeparator(), '\\');
#else
    EXPECT_STREQ(path, "/opt/korvex/a.c");
    EXPECT_EQ(PathSeparator(), '/');
#endif

    double buf[5] = {1, 2, 3, 4, 5};
    Shift(buf, 5, 1, buf); // in place
    EXPECT_EQ(buf[0], 0.0);
    EXPECT_EQ(buf[1], 1.0);
    EXPECT_EQ(buf[4], 4.0);
    double out[5];
    Shift(buf, 5, -2, out);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[2], 4.0);
    EXPECT_EQ(out[3], 0.0);
    EXPECT_EQ(out[4], 0.0);
    Shift(buf, 5, 7, out);
    EXPECT_EQ(out[0] + out[4], 0.0);
}
