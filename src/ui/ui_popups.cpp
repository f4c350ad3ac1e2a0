// SPDX-License-Identifier: GPL-3.0-or-later
// Popups: modal boxes and the file dialog in the program; a script in tests.
#include "ui/ui_internal.h"
#include "ui/ui_test.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

constexpr int kMaxQueued = 64;

struct QueuedAnswer {
    int result;
    char path[kTextSize * 4]; // longer than any path the program takes, as a dialog may give
};

static bool gScript = false;
static std::vector<PopupRecord> gPopups;
static int gUnexpected = 0;
static int gConfirmQueue[kMaxQueued];
static int gConfirmHead = 0, gConfirmCount = 0;
static QueuedAnswer gFileQueue[kMaxQueued];
static int gFileHead = 0, gFileCount = 0;
static int gWaitCursor = 0;

void UiTest_SetPopupScript(bool on) {
    gScript = on;
}

void UiTest_QueueConfirm(int answer) {
    if (gConfirmCount < kMaxQueued) {
        gConfirmQueue[(gConfirmHead + gConfirmCount++) % kMaxQueued] = answer;
    }
}

void UiTest_QueueFileSelect(int result, const char* path) {
    if (gFileCount < kMaxQueued) {
        QueuedAnswer& a = gFileQueue[(gFileHead + gFileCount++) % kMaxQueued];
        a.result = result;
        CopyText(a.path, sizeof a.path, path);
    }
}

const std::vector<PopupRecord>& UiTest_Popups() {
    return gPopups;
}

void UiTest_ClearPopups() {
    gPopups.clear();
    gUnexpected = 0;
    gConfirmHead = gConfirmCount = 0;
    gFileHead = gFileCount = 0;
}

int UiTest_UnexpectedPopups() {
    return gUnexpected;
}

static void Record(const char* kind, const char* title, const char* text) {
    gPopups.push_back(PopupRecord{kind, title != nullptr ? title : "", text != nullptr ? text : "", "", ""});
}

static QWidget* PopupParent() {
    QWidget* w = QApplication::activeWindow();
    if (w != nullptr) {
        return w;
    }
    for (int i = 0; i < kMaxPanels; i++) {
        if (gPanel[i].used && gPanel[i].parent == 0 && gPanel[i].w->isVisible()) {
            return gPanel[i].w;
        }
    }
    return nullptr;
}

int MessagePopup(const char* title, const char* message) {
    if (gScript) {
        Record("message", title, message);
        return 0;
    }
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    QMessageBox::information(PopupParent(), QString::fromUtf8(title != nullptr ? title : ""),
                             QString::fromUtf8(message != nullptr ? message : ""));
    return 0;
}

// A text whose columns are aligned with blanks: a fixed-width font, lines as
// they stand (never wrapped), in a box as wide as its longest line.
int TextPopup(const char* title, const char* message) {
    if (gScript || QApplication::instance() == nullptr) {
        return MessagePopup(title, message); // recorded as a message, or not possible at all
    }
    QDialog box(PopupParent());
    box.setWindowTitle(QString::fromUtf8(title != nullptr ? title : ""));
    auto* icon = new QLabel(&box);
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(QString::fromUtf8(message != nullptr ? message : ""), &box);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(false);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* all = new QVBoxLayout(&box);
    all->addLayout(row);
    all->addWidget(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);
    box.exec();
    return 0;
}

int ConfirmPopup(const char* title, const char* message) {
    if (gScript) {
        Record("confirm", title, message);
        if (gConfirmCount == 0) {
            gUnexpected++;
            return 0;
        }
        int a = gConfirmQueue[gConfirmHead];
        gConfirmHead = (gConfirmHead + 1) % kMaxQueued;
        gConfirmCount--;
        return a ? 1 : 0;
    }
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    QMessageBox::StandardButton b =
        QMessageBox::question(PopupParent(), QString::fromUtf8(title != nullptr ? title : ""),
                              QString::fromUtf8(message != nullptr ? message : ""),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return b == QMessageBox::Yes ? 1 : 0;
}

// The folder and the name a dialog gives, joined as the program joins every
// path; one that does not fit is refused and out left as it was: a cut path
// would name another file.
static int JoinChosenPath(char* out, size_t size, const char* chosen) {
    const char* slash = std::strrchr(chosen, '/');
#ifdef _WIN32
    const char* back = std::strrchr(chosen, '\\');
    if (back != nullptr && (slash == nullptr || back > slash)) slash = back;
#endif
    const size_t dirBytes = slash != nullptr ? static_cast<size_t>(slash - chosen) + 1 : 0;
    char dir[kTextSize * 4];
    char joined[kTextSize * 4];
    if (dirBytes >= sizeof dir) {
        return 0;
    }
    std::memcpy(dir, chosen, dirBytes); // the separator stays: nothing is added between
    dir[dirBytes] = '\0';
    if (!JoinPath(joined, std::min(size, sizeof joined), dir, chosen + dirBytes)) {
        return 0;
    }
    CopyText(out, size, joined);
    return 1;
}

// One pass of the file dialog (or of the script): the result and the path as
// FileSelectPopup gives them; startFile (may be empty) is preselected.
static void (*gWhileFilePopup)() = nullptr;

void UiTest_WhileNextFilePopup(void (*action)()) {
    gWhileFilePopup = action;
}

static int ChooseFileOnce(const char* defaultDir, const char* defaultName, const char* filter,
                          const char* title, int buttonLabel, int restrictDir, int restrictExt,
                          int allowMakeDir, const QString& startFile, char* pathOut, size_t pathSize) {
    if (gScript) {
        Record("file", title, defaultName);
        gPopups.back().button = buttonLabel == VAL_SAVE_BUTTON ? "Save" : "Open";
        gPopups.back().dir = defaultDir != nullptr ? defaultDir : "";
        if (gWhileFilePopup != nullptr) { // what happens while the operator looks for a file
            void (*action)() = gWhileFilePopup;
            gWhileFilePopup = nullptr;
            action();
        }
        if (gFileCount == 0) {
            gUnexpected++;
            return VAL_NO_FILE_SELECTED;
        }
        QueuedAnswer& a = gFileQueue[gFileHead];
        gFileHead = (gFileHead + 1) % kMaxQueued;
        gFileCount--;
        if (a.result > 0 && !JoinChosenPath(pathOut, pathSize, a.path)) {
            return UIE_BAD_INDEX;
        }
        return a.result;
    }
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    // The starting directory may be a path chosen before, file name included.
    QFileInfo start(QString::fromUtf8(defaultDir != nullptr ? defaultDir : ""));
    QString dir = start.isFile() ? start.absolutePath() : start.filePath();
    QFileDialog dlg(PopupParent(), QString::fromUtf8(title != nullptr ? title : ""), dir);
    dlg.setFileMode(QFileDialog::AnyFile);
    const bool save = buttonLabel == VAL_SAVE_BUTTON;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save) {
        dlg.setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    }
    QString f = QString::fromUtf8(filter != nullptr ? filter : "");
    QStringList filters;
    if (!f.isEmpty()) {
        filters << QStringLiteral("%1 (%1)").arg(f);
    }
    if (!restrictExt || f.isEmpty()) {
        filters << QStringLiteral("All files (*)");
    }
    dlg.setNameFilters(filters);
    // the question before a file is replaced is the program's own (FileSelectPopup)
    QFileDialog::Options opts = QFileDialog::DontConfirmOverwrite;
    if (!allowMakeDir) {
        opts |= QFileDialog::ReadOnly;
    }
    dlg.setOptions(opts);
    if (!startFile.isEmpty()) {
        dlg.selectFile(startFile);
    } else if (defaultName != nullptr && defaultName[0] != '\0') {
        dlg.selectFile(QString::fromUtf8(defaultName));
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
        return VAL_NO_FILE_SELECTED;
    }
    QString chosen = dlg.selectedFiles().first();
    if (restrictDir && QFileInfo(chosen).absolutePath() != QDir(dir).absolutePath()) {
        return VAL_NO_FILE_SELECTED;
    }
    const QByteArray p = QDir::toNativeSeparators(chosen).toUtf8();
    if (!JoinChosenPath(pathOut, pathSize, p.constData())) {
        return UIE_BAD_INDEX;
    }
    return QFileInfo::exists(chosen) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
}

int FileSelectPopup(const char* defaultDir, const char* defaultName, const char* filter, const char* title,
                    int buttonLabel, int restrictDir, int restrictExt, int allowCancel, int allowMakeDir,
                    char* pathOut, size_t pathSize) {
    (void)allowCancel; // closing the dialog always cancels
    if (pathOut == nullptr || pathSize == 0) {
        return UIE_BAD_INDEX;
    }
    // A file to save to that is there already is replaced only when the operator
    // says so; otherwise the dialog comes back, at the file chosen.
    QString startFile;
    for (;;) {
        char chosen[kTextSize * 4] = "";
        const size_t size = pathSize < sizeof chosen ? pathSize : sizeof chosen;
        const int result = ChooseFileOnce(defaultDir, defaultName, filter, title, buttonLabel, restrictDir,
                                          restrictExt, allowMakeDir, startFile, chosen, size);
        if (result <= 0) {
            return result;
        }
        const QString path = QString::fromUtf8(chosen);
        if (buttonLabel == VAL_SAVE_BUTTON && QFileInfo(path).isFile()) {
            char question[kTextSize * 4 + 64];
            std::snprintf(question, sizeof question, " The file already exists: \n %s \n \n Replace it?",
                          chosen);
            if (ConfirmPopup("CONFIRM!", question) != 1) {
                startFile = path;
                continue;
            }
        }
        CopyText(pathOut, pathSize, chosen);
        return result;
    }
}

int SetWaitCursor(int on) {
    if (QApplication::instance() == nullptr) {
        return UIE_NOT_INITIALISED;
    }
    if (on && !gWaitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        gWaitCursor = 1;
    } else if (!on && gWaitCursor) {
        QApplication::restoreOverrideCursor();
        gWaitCursor = 0;
    }
    return 0;
}
