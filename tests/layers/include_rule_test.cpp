// SPDX-License-Identifier: GPL-3.0-or-later
// The layers of src/ as their includes show them: the link and the parameter
// model reach nothing above them, the platform files they build on use no
// widgets, and no folder includes the shell on top: the live data, the
// calibration, the monitor and the recorder reach it only through the
// reactions the program installs. Reads the source files beside this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path SourceRoot() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "src";
}

// An included name as a path from the source root, the way the compiler finds
// it: a quoted name beside the including file first, then from the root;
// "ui/../shell/x.h" is "shell/x.h".
std::string FromRoot(const std::string& name, bool quoted, const fs::path& file, const fs::path& root) {
    if (quoted) {
        const fs::path beside = (file.parent_path() / name).lexically_normal();
        if (fs::exists(beside)) return beside.lexically_relative(root).generic_string();
    }
    return fs::path(name).lexically_normal().generic_string();
}

// The quoted and the angle-bracket includes of one file, as paths from root.
// Blanks may stand before and after the '#'.
std::vector<std::string> IncludesOf(const fs::path& file, const fs::path& root = SourceRoot()) {
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#') continue;
        const size_t word = line.find_first_not_of(" \t", hash + 1);
        if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
        const size_t open = line.find_first_of("\"<", word + 7);
        if (open == std::string::npos) continue;
        const size_t close = line.find_first_of("\">", open + 1);
        if (close == std::string::npos) continue;
        names.push_back(FromRoot(line.substr(open + 1, close - open - 1), line[open] == '"', file, root));
    }
    return names;
}

std::vector<fs::path> SourcesUnder(const std::string& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(SourceRoot() / folder))
        if (e.path().extension() == ".cpp" || e.path().extension() == ".h") files.push_back(e.path());
    return files;
}

struct Rule {
    std::vector<std::string> files;     // folders ("link/") or single files ("ui/tcp.cpp")
    std::vector<std::string> forbidden; // include prefixes none of them may use
};

std::vector<fs::path> FilesOf(const Rule& rule) {
    std::vector<fs::path> out;
    for (const std::string& f : rule.files) {
        if (f.back() == '/') {
            for (const fs::path& p : SourcesUnder(f))
                out.push_back(p);
        } else {
            out.push_back(SourceRoot() / f);
        }
    }
    return out;
}

// Qt's widget and painting headers: none of them belongs into the core.
const std::vector<std::string> kWindowHeaders = {
    "QApplication",  "QWidget",     "QColor",  "QPixmap",         "QPainter",
    "QMessageBox",   "QFileDialog", "QLabel",  "QStyle",          "QMenu",
    "qcustomplot.h", "QUiLoader",   "QAction", "QAbstractButton", "QAbstractSpinBox",
};

const std::vector<std::string> kAbove = {"shell/", "live/", "calib/", "monrec/", "cli/"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Rule kRules[] = {
    // the link: nothing of the parameter model or anything above, no panels
    {{"link/"},
     Join(Join(kAbove, {"params/", "ui/panels.h", "ui/ui_internal.h", "ui/ui_test.h"}), kWindowHeaders)},
    // the parameter model and its transfers: nothing above, no panels
    {{"params/"}, Join(Join(kAbove, {"ui/panels.h", "ui/ui_internal.h", "ui/ui_test.h"}), kWindowHeaders)},
    // the platform layer's files the core is built from
    {{"ui/ui.h", "ui/ui_base.h", "ui/ui_util.cpp", "ui/ui_wait.cpp", "ui/ui_files.cpp", "ui/rs232.h",
      "ui/rs232.cpp", "ui/tcp.h", "ui/tcp.cpp"},
     Join(Join(kAbove, {"link/", "params/", "ui/panels.h", "ui/ui_internal.h", "ui/ui_test.h"}),
          kWindowHeaders)},
    // the data frame and the record line that korvex read prints
    {{"live/dataframe.h", "live/dataframe.cpp", "monrec/recordformat.h", "monrec/recordformat.cpp"},
     Join({"shell/", "calib/", "params/", "ui/", "live/acquisition.h", "live/livedisplay.h",
           "monrec/recorder.h"},
          kWindowHeaders)},
    // the data formats of korvex read and the recorder: the core's clock, nothing above
    {{"monrec/dataformats.h", "monrec/dataformats.cpp"},
     Join({"shell/", "calib/", "params/", "ui/panels.h", "ui/ui_internal.h", "ui/ui_test.h",
           "live/acquisition.h", "live/livedisplay.h", "monrec/recorder.h"},
          kWindowHeaders)},
    // the command line builds on the core alone
    {{"cli/"},
     Join({"shell/", "calib/", "ui/panels.h", "ui/ui_internal.h", "ui/ui_test.h", "live/acquisition.h",
           "monrec/recorder.h"},
          kWindowHeaders)},
    // the plant's side (publisher, Modbus server) builds on the core alone, korvex and the program on it
    {{"plant/"},
     Join({"shell/", "calib/", "cli/", "ui/panels.h", "ui/ui_internal.h", "ui/ui_test.h", "live/acquisition.h",
           "live/livedisplay.h", "monrec/recorder.h", "monrec/quality.h"},
          kWindowHeaders)},
    // a calibration reaches the navigation through the program's reactions
    {{"calib/"}, {"shell/navigation.h"}},
    // the shell is the top: the features and everything below them reach it only
    // through the callbacks it binds, the help rule and the reactions it installs
    {{"live/", "calib/", "monrec/", "params/", "link/", "ui/"}, {"shell/"}},
};

TEST(IncludeRule, CoreFoldersIncludeNothingAboveThem) {
    ASSERT_TRUE(fs::is_directory(SourceRoot() / "link")) << SourceRoot();
    int checked = 0;
    for (const Rule& rule : kRules) {
        for (const fs::path& file : FilesOf(rule)) {
            ASSERT_TRUE(fs::exists(file)) << file;
            ++checked;
            for (const std::string& name : IncludesOf(file))
                for (const std::string& bad : rule.forbidden)
                    EXPECT_NE(name.rfind(bad, 0), 0u)
                        << fs::relative(file, SourceRoot()).string() << " includes " << name;
        }
    }
    EXPECT_GT(checked, 20) << "the rule reads the files it is about";
}

// The include reader itself: every spelling of an include that reaches the
// navigation from the link is read as that header.
TEST(IncludeRule, ReaderFindsEveryKindOfInclude) {
    const fs::path root = fs::temp_directory_path() / ("include_rule_" + std::to_string(getpid())) / "src";
    fs::create_directories(root / "link");
    fs::create_directories(root / "shell");
    std::ofstream(root / "shell" / "navigation.h") << "#pragma once\n";
    std::ofstream(root / "link" / "com232.h") << "#pragma once\n";
    const struct {
        const char* directive;
        const char* read; // "": not an include
    } cases[] = {
        {"#include \"shell/navigation.h\"", "shell/navigation.h"},
        {"#include \"../shell/navigation.h\"", "shell/navigation.h"},
        {"#include \"ui/../shell/navigation.h\"", "shell/navigation.h"},
        {"#include \"./../link/../shell/navigation.h\"", "shell/navigation.h"},
        {"# include \"shell/navigation.h\"", "shell/navigation.h"},
        {"  #\tinclude <shell/navigation.h>", "shell/navigation.h"},
        {"#include \"com232.h\"", "link/com232.h"},
        {"  #include <QWidget>", "QWidget"},
        {"#include \"ui/panels.h\" // a comment", "ui/panels.h"},
        {"// #include \"not/this.h\"", ""},
        {"#define include \"not/this.h\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directive);
        const fs::path file = root / "link" / "sample.cpp";
        std::ofstream(file) << c.directive << "\n";
        const std::vector<std::string> names = IncludesOf(file, root);
        if (c.read[0] == '\0') {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], c.read);
    }
    fs::remove_all(root.parent_path());
}

} // namespace
