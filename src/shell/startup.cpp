#include "shell/startup.h"

#include "link/com232.h"
#include "link/connect.h"
#include "link/frame.h"
#include "live/acquisition.h"
#include "params/params.h"
#include "shell/callbacks.h"
#include "shell/logo.h"
#include "shell/navigation.h"
#include "shell/paths.h"
#include "ui/panels.h"
#include "ui/tcp.h"
#include "ui/ui.h"

namespace {

// Places inside MAINP, in pixels.
constexpr int kLeftPlaceTop = 119;
constexpr int kLeftPlaceLeft = 8;
constexpr int kRightPlaceTop = 63;
constexpr int kRightPlaceLeft = 288;
constexpr int kComboFrameColour = VAL_LT_GRAY;

struct PanelLoad {
    int* handle;
    int res;
    bool child; // embedded in MAINP
};

// The load order: the main window, its children, then the top-level windows.
const PanelLoad kLoadOrder[] = {
    {&hMAINP, MAINP, false},      {&hPARAP, PARAP, true},         {&hTTP, TTP, true},
    {&hDATAP, DATAP, true},       {&hINTERFACEP, INTERFACEP, true}, {&hRECP, RECP, true},
    {&hGRAPHP, GRAPHP, true},     {&hCALIBP1, CALIBP1, true},     {&hCALIBP2, CALIBP2, true},
    {&hCALIBP3, CALIBP3, true},   {&hGFPANEL, GFPANEL, false},    {&hVECPANEL, VECPANEL, false},
    {&hSCALEAXISP, SCALEAXISP, false}, {&hMONITORP, MONITORP, false},
};

} // namespace

int LoadAllPanels(const char* resourceFile) {
    RegisterCallbacks(kCallbackTable, kCallbackCount);
    RegisterPanelDefs(kPanelDefs, kPanelDefCount, kCtrlDefs, kCtrlDefCount);
    for (const PanelLoad& p : kLoadOrder) {
        int handle = LoadPanel(p.child ? hMAINP : 0, resourceFile, p.res);
        if (handle < 0) return kExitFailure;
        *p.handle = handle;
    }
    return 0;
}

void PlacePanels() {
    SetPanelAttribute(hMAINP, ATTR_TITLE, kProgramTitle);
    for (int p : {hPARAP, hTTP, hINTERFACEP, hRECP, hCALIBP1, hCALIBP2})
        SetPanelPos(p, kLeftPlaceTop, kLeftPlaceLeft);
    for (int p : {hCALIBP3, hDATAP, hGRAPHP}) SetPanelPos(p, kRightPlaceTop, kRightPlaceLeft);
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

    Combo_NewComboBox(hINTERFACEP, INTERFACEP_SERVER);
    Combo_SetComboAttribute(hINTERFACEP, INTERFACEP_SERVER, ATTR_COMBO_FRAME_COLOR, kComboFrameColour);
    LoadServerHistory();
    LoadComSettings();
    ApplyLinkKindView();

    SetBusy(1);
    TryToConnect();
    SetBusy(0);
}

int KorvexMain(int argc, char** argv) {
    if (InitUserInterface(argc, argv) < 0) return kExitFailure;
    if (LoadAllPanels(kResourceFile) < 0) return kExitFailure;

    PlacePanels();
    ShowChildPanel(2, 0);
    DisplayPanel(hDATAP);
    DisplayPanel(hMAINP);
    InitApplication();

    RunUserInterface();

    if (TcpConnected > 0) DisconnectFromTCPServer(TcpHandle);
    Combo_DiscardComboBox(hINTERFACEP, INTERFACEP_SERVER);
    DiscardPanel(hMAINP);
    return 0;
}
