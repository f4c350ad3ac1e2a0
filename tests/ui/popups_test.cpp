// SPDX-License-Identifier: GPL-3.0-or-later
// Popups under a script: nothing shows, every one is recorded and answered.
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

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

// The real file dialog in save mode: its button says Save, and choosing a file
// that is there asks before it is taken; a no brings the dialog back.
TEST_F(UiTest, SaveDialogSaysSaveAndAsksBeforeAFileIsReplaced) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.path() + "/Parameter.ini";
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\r\n");
    }
    UiTest_SetPopupScript(false);
    QStringList buttons;  // the dialog's accept button, each time it shows
    QStringList question; // the question before the file is taken
    int step = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->property("answered").toBool()) return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            QAbstractButton* save = nullptr;
            for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) save = b;
            if (save == nullptr) return;
            buttons << save->text();
            dialog->setProperty("answered", true);
            if (step < 2) {
                dialog->selectFile(existing);
                save->click();
            } else {
                dialog->reject();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question << box->windowTitle() + "|" + box->text();
            box->setProperty("answered", true);
            box->button(step++ == 0 ? QMessageBox::No : QMessageBox::Yes)->click();
        }
    });
    timer.start();
    char path[260] = "";
    int first = -1, second = -1;
    // inside the event loop, as in the program: a quit left by an earlier test
    // would otherwise end every modal dialog at once
    QTimer::singleShot(0, [&] {
        const QByteArray start = dir.path().toUtf8();
        first = FileSelectPopup(start.constData(), "Parameter.ini", "*.ini", "Parameter", VAL_SAVE_BUTTON, 0,
                                0, 1, 1, path, sizeof path);
        second = FileSelectPopup(start.constData(), "Parameter.ini", "*.ini", "Parameter", VAL_SAVE_BUTTON, 0,
                                 0, 1, 1, path, sizeof path);
        QApplication::exit(0);
    });
    QApplication::exec();
    timer.stop();
    UiTest_SetPopupScript(true);

    EXPECT_EQ(first, VAL_EXISTING_FILE_SELECTED) << "a no, then the dialog again and a yes";
    EXPECT_EQ(QString::fromUtf8(path), QDir::toNativeSeparators(existing));
    EXPECT_EQ(second, VAL_NO_FILE_SELECTED);
    EXPECT_EQ(buttons, (QStringList{"Save", "Save", "Save"}));
    const QString asked =
        "CONFIRM!| The file already exists: \n " + QDir::toNativeSeparators(existing) + " \n \n Replace it?";
    EXPECT_EQ(question, (QStringList{asked, asked}));
}
