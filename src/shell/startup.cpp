// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/startup.h"

#include "monrec/quality.h"
#include "shell/statusline.h"

#include <cstdio>
#include <cstring>

#include "link/com232.h"
#include "link/frame.h"
#include "link/trace.h"
#include "link/version.h"
#include "live/acquisition.h"
#include "live/livedisplay.h"
#include "params/params.h"
#include "shell/callbacks.h"
#include "shell/connectpanel.h"
#include "shell/eventlog.h"
#include "shell/logo.h"
#include "shell/mainwindow.h"
#include "shell/navigation.h"
#include "shell/paramview.h"
#include "shell/paths.h"
#include "shell/reactions.h"
#include "ui/childpanels.h"
#include "ui/panels.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {
constexpr int kComboFrameColour = VAL_LT_GRAY;
constexpr double kFirstDrawingS = 1.0; // longest wait for the main window's first drawing
} // namespace

void StartFailure(const char* why) {
    std::fprintf(stderr, "Korvex2RefV48: %s\n", why);
}

namespace {
char gLockNote[kInstanceMessageBytes +
               kPathBufferBytes]; // a lock that could not be made, said once the panels are up
} // namespace

int TakeInstanceLock() {
    long long holder = 0;
    const int taken = LockInstance(DataDir, kInstanceLockFile, &holder);
    if (taken == 1) return 1;
    if (taken < 0) {
        // A folder where no lock can be made (full, or it takes no file): the start
        // goes on, and says that a second start would not be stopped.
        Fmt(gLockNote, sizeof gLockNote,
            "The instance lock %s cannot be made in %s (the disk is full or the folder takes no file): "
            "a second start is not stopped",
            kInstanceLockFile, DataDir);
        std::fprintf(stderr, "Korvex2RefV48: %s\n", gLockNote);
        return 1;
    }
    char message[kInstanceMessageBytes];
    if (holder > 0)
        std::snprintf(message, sizeof message,
                      " The program is already running (process %lld) and holds the sensor. \n"
                      " This second start ends, so that the sensor stays with it. ",
                      holder);
    else
        std::snprintf(message, sizeof message,
                      " The program is already running and holds the sensor. \n"
                      " This second start ends, so that the sensor stays with it. ");
    MessagePopup("ATTENTION!", message);
    StartFailure("the program is already running");
    return 0;
}

void InitApplication() {
    // Start-up state; everything else starts at zero.
    TcpConnected = 0;
    TransferTarget = 1;
    RunFlag = 0;
    BuildRequest(1, 0, 0, 0);

    BuildFilePaths();
    SetCtrlVal(hRECP, RECP_RECFILE, RecordFilePath);

    UpdateSourceView();
    ShowBrand(0);
    ReadParameterPanels();
    NoteParametersTransferred(); // fields edited from now on are marked

    Combo_NewComboBox(hINTERFACEP, INTERFACEP_SERVER);
    Combo_SetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_FRAME_COLOR, kComboFrameColour);
    LoadServerHistory();
    LoadComSettings();
    LoadReconnectSetting();
    LoadMonitorSettings();
    LoadPlantLink();
    ApplyLinkKindView();

    SetBusy(1);
    TryToConnect();
    SetBusy(0);
}

int ShowStartWindows(const char* resourceFile) {
    if (LoadStartPanels(resourceFile) < 0) return kExitFailure;
    PlacePanels();
    ShowChildPanel(CHILD_PARAP, CHILD_NO_RESTORE);
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);
    // Lets the main window appear before the other panels are loaded; after at most 1.0 s loading
    // goes on regardless.
    WaitUntilDrawn(hMAINP, kFirstDrawingS);
    if (LoadOtherPanels(resourceFile) < 0) return kExitFailure;
    PlaceOtherPanels();
    return 0;
}

namespace {

// --version and --help are answered before any window or display is needed.
int AnswerInfoOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Korvex2RefV48 %s\n%s", KORVEX_VERSION, kLicenceText);
            return 1;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: Korvex2RefV48 [--trace FILE]\n"
                        "The operator program of the KORVEX gloss sensor (man Korvex2RefV48).\n"
                        "  --trace FILE   every request and answer into FILE (also KORVEX_TRACE=FILE)\n"
                        "  --version      the version and the licence\n"
                        "  --help         this text\n");
            return 1;
        }
    }
    return 0;
}

} // namespace

int KorvexMain(int argc, char** argv) {
    if (AnswerInfoOption(argc, argv)) return 0;
    if (InitUserInterface(argc, argv) < 0) {
        StartFailure("the windowing platform cannot start");
        return kExitFailure;
    }
    InstallStopSignals(EndProgram); // files closed and the lock removed, as at the window's close
    if (!BuildFilePaths()) {
        StartFailure("the program folder is too long for its file paths");
        return kExitFailure;
    }
    if (!TakeInstanceLock()) return kExitFailure;                 // it has said why
    if (ShowStartWindows(kResourceFile) < 0) return kExitFailure; // it has said why
    const int traceResult = OpenLinkTraceFromArgs(argc, argv);    // --trace FILE or KORVEX_TRACE
    if (traceResult < 0) ReportTraceFailed();
    InitApplication();
    if (gLockNote[0] != '\0') LogEvent(gLockNote);

    RunUserInterface();
    ShutdownApplication();
    return 0;
}

void ShutdownApplication() {
    StopPlantLink(); // "offline" to the broker while the program still runs
    if (TcpConnected > 0) CloseLink(); // the TCP connection, and its line in the trace
    Combo_DiscardComboBox(hINTERFACEP, INTERFACEP_SERVER);
    // every panel, the windows of their own too (GF, V-No, monitor, plant link):
    // a start after this one in the same process finds the panel table empty
    DiscardAllPanels();
    CloseLinkTrace();
}
