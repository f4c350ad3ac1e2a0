// Popups under a script: nothing shows, every one is recorded and answered.
#include "ui_fixture.h"

#include <cstring>

TEST_F(UiTest, ScriptedPopupsAreRecordedAndAnswered) {
    EXPECT_EQ(MessagePopup("INFO!", "File has been saved!"), 0);
    UiTest_QueueConfirm(1);
    UiTest_QueueConfirm(0);
    EXPECT_EQ(ConfirmPopup("CONFIRM!", "Sure?"), 1);
    EXPECT_EQ(ConfirmPopup("CONFIRM!", "Really?"), 0);
    char path[260] = "unchanged";
    UiTest_QueueFileSelect(VAL_NEW_FILE_SELECTED, "/tmp/x/Parameter.ini");
    EXPECT_EQ(FileSelectPopup("/tmp", "Parameter.ini", "*.ini", "Parameter", VAL_OK_BUTTON, 0, 0, 1, 1, path,
                              sizeof path),
              VAL_NEW_FILE_SELECTED);
    EXPECT_STREQ(path, "/tmp/x/Parameter.ini");
    UiTest_QueueFileSelect(VAL_NO_FILE_SELECTED, "");
    EXPECT_EQ(FileSelectPopup("/tmp", "CalibData.cfg", "*.cfg", "CalibTable", VAL_OK_BUTTON, 0, 0, 1, 1, path,
                              sizeof path),
              VAL_NO_FILE_SELECTED);
    EXPECT_STREQ(path, "/tmp/x/Parameter.ini"); // cancel leaves the buffer
    // a path longer than the buffer is refused, not cut into another name
    char small[8];
    UiTest_QueueFileSelect(VAL_EXISTING_FILE_SELECTED, "/tmp/long/name.ini");
    EXPECT_LT(FileSelectPopup("/tmp", "a", "*", "t", 0, 0, 0, 1, 1, small, sizeof small), 0);

    const auto& rec = UiTest_Popups();
    ASSERT_EQ(rec.size(), 6u);
    EXPECT_EQ(rec[0].kind, "message");
    EXPECT_EQ(rec[0].title, "INFO!");
    EXPECT_EQ(rec[0].text, "File has been saved!");
    EXPECT_EQ(rec[1].kind, "confirm");
    EXPECT_EQ(rec[2].text, "Really?");
    EXPECT_EQ(rec[3].kind, "file");
    EXPECT_EQ(rec[3].title, "Parameter");
    EXPECT_EQ(UiTest_UnexpectedPopups(), 0);

    // without a queued answer a question counts as unexpected and says no
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "Are you sure?"), 0);
    EXPECT_EQ(UiTest_UnexpectedPopups(), 1);
    UiTest_ClearPopups();
    EXPECT_TRUE(UiTest_Popups().empty());
}
