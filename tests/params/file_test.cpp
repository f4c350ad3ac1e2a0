// SPDX-License-Identifier: GPL-3.0-or-later
// SEND and GET with the FILE target: the parameter file, its format, and files
// that cannot be used.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/frame.h"
#include "panel_helpers.h"
#include "params/params.h"
#include "params/transfer.h"
#include "shell/panelrules.h"
#include "shell/paramview.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/ui_test.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Numbers(int count, int value) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(value) + "\r\n";
    return text;
}

class ParameterFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ResetParameterPanels());
        TransferTarget = TargetFile;
        path_ = ScratchFile("Parameter.ini");
        std::remove(path_.c_str());
    }
    void TearDown() override {
        EXPECT_EQ(UiTest_UnexpectedPopups(), 0);
        TransferTarget = TargetRam;
    }
    // A recognisable parameter set on the panels.
    static void FillPanels(int evalMode, double firstCell) {
        SetCtrlVal(hPARAP, PARAP_EVALMODE, evalMode);
        SetCtrlVal(hPARAP, PARAP_POWER, 640);
        SetCtrlVal(hPARAP, PARAP_MAXVEC, 7);
        SetCtrlVal(hPARAP, PARAP_TRIGGER, TRIGGER_EXT3);
        SetCtrlVal(hPARAP, PARAP_PROFILEBEGIN, 15);
        SetCtrlVal(hPARAP, PARAP_PROFILEEND, 85);
        for (int r = 0; r < 31; ++r)
            for (int c = 0; c < 4; ++c)
                SetTableCellVal(hTTP, TTP_TABLE, MakePoint(c + 1, r + 1), 10 * r + c);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(1, 1), firstCell);
        ApplyEvalModeView();
        UiTest_ClearPopups();
    }
    void Save() {
        long size = 0;
        const bool exists = GetFileInfo(path_.c_str(), &size) == 1;
        UiTest_QueueFileSelect(exists ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED, path_.c_str());
        if (exists) UiTest_QueueConfirm(1); // replace it
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    }
    void Load(const std::string& path) {
        UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path.c_str());
        ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);
    }
    std::string path_;
};

TEST_F(ParameterFiles, SaveThenLoadGivesBackTheSet) {
    struct {
        int evalMode;
        double cell, readBack;
    } const cases[] = {{0, 612.9, 612.0}, {1, 87.35, 87.3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "EVALMODE " << k.evalMode);
        FillPanels(k.evalMode, k.cell);
        Save();
        EXPECT_STREQ(ParameterFilePath, path_.c_str());
        const PanelSnapshot saved = TakePanelSnapshot();

        SetCtrlVal(hPARAP, PARAP_POWER, 100);
        SetCtrlVal(hPARAP, PARAP_TRIGGER, TRIGGER_CONT);
        SetTableCellVal(hTTP, TTP_TABLE, MakePoint(2, 31), 0.0);
        Load(path_);

        PanelSnapshot loaded = TakePanelSnapshot();
        for (int w = 0; w < 16; ++w)
            EXPECT_EQ(loaded.fields[w], saved.fields[w]) << "word " << w;
        EXPECT_DOUBLE_EQ(loaded.cells[0][0], k.readBack);
        EXPECT_DOUBLE_EQ(loaded.cells[30][1], 301.0);
        EXPECT_EQ(MessagesShown("ATTENTION!"), 0);
    }
}

TEST_F(ParameterFiles, SavedFileHoldsTheBlockOneWordPerLine) {
    FillPanels(1, 87.35);
    Save();
    const std::vector<std::string> lines = Lines(ReadText(path_));
    ASSERT_EQ(lines.size(), 140u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 5u) << "'" << line << "'";
    EXPECT_EQ(std::stoi(lines[0]), 640);    // POWER first
    EXPECT_EQ(std::stoi(lines[3]), 1);      // EVALMODE
    EXPECT_EQ(std::stoi(lines[6]), 7);      // MAXVEC-No.
    EXPECT_EQ(std::stoi(lines[16]), 873);   // row 0, first teach word: GF x 10
    EXPECT_EQ(std::stoi(lines[139]), 3030); // row 30, fourth teach word
}

// SEND to a file asks with a save dialog; a file that is there is replaced only
// after a yes, and a no brings the dialog back with the old file untouched.
TEST_F(ParameterFiles, SaveDialogAsksBeforeAFileIsReplaced) {
    const std::string other = ScratchFile("Other.ini");
    std::remove(other.c_str());
    WriteText(path_, Numbers(140, 1));
    FillPanels(0, 5.0);

    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path_.c_str());
    UiTest_QueueConfirm(0);
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, other.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    const std::vector<PopupRecord> asked = UiTest_Popups();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, "file");
    EXPECT_EQ(asked[0].button, "Save");
    EXPECT_EQ(asked[1].kind, "confirm");
    EXPECT_EQ(asked[1].title, "CONFIRM!");
    EXPECT_EQ(asked[1].text, " The file already exists: \n " + path_ + " \n \n Replace it?");
    EXPECT_EQ(asked[2].kind, "file");
    EXPECT_EQ(ReadText(path_), Numbers(140, 1)) << "kept after the no";
    EXPECT_EQ(Lines(ReadText(other)).size(), 140u);
    EXPECT_STREQ(ParameterFilePath, other.c_str());

    UiTest_ClearPopups();
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, path_.c_str());
    UiTest_QueueConfirm(1);
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    EXPECT_EQ(ReadText(path_), ReadText(other)) << "replaced after the yes";
    EXPECT_EQ(UiTest_Popups().size(), 2u);

    // loading opens: no save button, no question
    UiTest_ClearPopups();
    Load(path_);
    ASSERT_EQ(UiTest_Popups().size(), 1u);
    EXPECT_EQ(UiTest_Popups()[0].button, "Open");
}

TEST_F(ParameterFiles, UnusableFileIsRefusedAndChangesNothing) {
    struct {
        const char* name;
        bool create;
        std::string text;
    } const cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"short", true, Numbers(139, 12)},
        {"not a number", true, Numbers(100, 12) + "12a\r\n" + Numbers(39, 12)},
        {"above 65535", true, Numbers(20, 12) + "70000\r\n" + Numbers(119, 12)},
        {"negative", true, Numbers(20, 12) + "-1\r\n" + Numbers(119, 12)},
        {"fraction", true, Numbers(20, 12) + "1.5\r\n" + Numbers(119, 12)},
    };
    FillPanels(0, 612.0);
    ReadParameterPanels();
    PackParameterBlock();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string file = ScratchFile("bad.ini");
        std::remove(file.c_str());
        if (k.create) WriteText(file, k.text);
        const PanelSnapshot before = TakePanelSnapshot();
        uint16_t set[16], block[140];
        std::memcpy(set, ParameterSet, sizeof set);
        std::memcpy(block, ParameterBlock, sizeof block);
        UiTest_ClearPopups();

        Load(file);

        EXPECT_EQ(MessagesShown("ATTENTION!"), 1);
        EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
        EXPECT_EQ(std::memcmp(set, ParameterSet, sizeof set), 0);
        EXPECT_EQ(std::memcmp(block, ParameterBlock, sizeof block), 0);
    }
}

TEST_F(ParameterFiles, APathTooLongIsRefusedAndSaid) {
    FillPanels(0, 5.0);
    char pathBefore[sizeof ParameterFilePath];
    std::memcpy(pathBefore, ParameterFilePath, sizeof pathBefore);
    const std::string deep = "/tmp/" + std::string(300, 'd') + "/Parameter.ini";
    for (int button : {MAINP_SEND, MAINP_GET}) {
        UiTest_ClearPopups();
        UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, deep.c_str());
        ASSERT_EQ(UiTest_Commit(hMAINP, button), 1);
        ASSERT_EQ(UiTest_Popups().size(), 2u) << button;
        EXPECT_EQ(UiTest_Popups()[1].title, "ATTENTION!");
        EXPECT_EQ(UiTest_Popups()[1].text,
                  "The path of the chosen file is too long! \nNothing was read or written.");
        EXPECT_STREQ(ParameterFilePath, pathBefore);
    }
}

TEST_F(ParameterFiles, CancelledDialogChangesNothing) {
    FillPanels(0, 5.0);
    char pathBefore[sizeof ParameterFilePath];
    std::memcpy(pathBefore, ParameterFilePath, sizeof pathBefore);
    const PanelSnapshot before = TakePanelSnapshot();

    UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, path_.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_SEND), 1);
    long size = 0;
    EXPECT_EQ(GetFileInfo(path_.c_str(), &size), 0); // nothing written

    WriteText(path_, Numbers(140, 1));
    UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, path_.c_str());
    ASSERT_EQ(UiTest_Commit(hMAINP, MAINP_GET), 1);

    EXPECT_TRUE(SameSnapshot(TakePanelSnapshot(), before));
    EXPECT_STREQ(ParameterFilePath, pathBefore);
    EXPECT_EQ(UiTest_Popups().size(), 2u); // the two dialogs, no message
}

} // namespace
